// Where a photo is: its folder (held open, so that work inside it does not depend on the
// length of its path), its name in that folder, and its full path for the log.
#pragma once

#include <memory>
#include <string>

#include "fs/dir_handle.h"

namespace shrinkwell {

struct PhotoLocation {
  std::shared_ptr<const DirHandle> dir;
  std::string name;  // one path component
  std::string path;  // the full path as shown in the log
};

// Opens the folder of `path` and names the photo in it; the folder is empty when the path's
// folder cannot be opened (work on it then fails like on a missing photo).
PhotoLocation LocatePhoto(const std::string& path);

}  // namespace shrinkwell
