// The folders an undo works in, opened once and kept: each output's folder opened beneath
// the run's folder (or its output folder) with no symbolic link on the way, and each Trash
// the run used, with its files/ and info/. Paths are the report's text; below the root they
// are never followed through a link, so that a folder that another party fills cannot lead
// the undo out of it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "fs/dir_handle.h"

namespace shrinkwell {

struct OpenTrash {
  UniqueFd files;  // $trash/files
  UniqueFd info;   // $trash/info
};

// A file's place: its folder, open, and its name there.
struct FilePlace {
  std::shared_ptr<const DirHandle> folder;
  std::string name;
};

class UndoPlaces {
 public:
  // The folder of `path`, a path beneath `root`, and its name there. Null folder, with
  // `error`, when `path` does not lie beneath `root`, a folder on the way is a link, or
  // cannot be opened.
  FilePlace PlaceOf(const std::string& root, const std::string& path, std::string& error);

  // The trash directory `path` (the user's own: a link on its way is followed, as the run
  // did), its files/ and info/ not through links. Null, with `error`, when it cannot be
  // opened.
  const OpenTrash* TrashAt(const std::string& path, std::string& error);

 private:
  std::map<std::string, std::shared_ptr<const DirHandle>> roots_;
  std::map<std::string, std::shared_ptr<const DirHandle>> folders_;  // by full path
  std::map<std::string, std::unique_ptr<OpenTrash>> trashes_;
};

}  // namespace shrinkwell
