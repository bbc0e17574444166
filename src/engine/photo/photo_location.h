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
  // A symbolic link that the user asked to follow (--follow-links): the photo is read
  // through it. Otherwise a link under the photo's name is never read.
  bool follow_link = false;
};

// Opens the folder of `path`, a path the user gave (links on the way followed, as for the
// run's own folder), and names the photo in it; the folder is invalid when it cannot be
// opened (work on it then fails like on a missing photo).
PhotoLocation LocatePhoto(const std::string& path);

// Opens the folder of `path`, a path under `root_path` (where `root` was opened), beneath
// `root` with no symbolic link on the way (fs/beneath.h), and names the photo in it. The
// folder is invalid, with errno saying why, when the path does not lie under `root_path` or
// its folder cannot be opened that way (work on it then fails like on a missing photo).
PhotoLocation LocateBeneath(const DirHandle& root, const std::string& root_path,
                            const std::string& path);

}  // namespace shrinkwell
