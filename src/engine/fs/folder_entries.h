// Reading the entries of an open folder during a walk: the enumeration, the names every walk
// skips, whether an entry leads to a folder, and the paths the walk shows.
#pragma once

#include <dirent.h>

#include <memory>
#include <string>

#include "fs/dir_handle.h"

namespace shrinkwell {

// Closes the enumeration when its folder level returns.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirStream = std::unique_ptr<DIR, DirCloser>;

// An enumeration of `dir`'s entries on a descriptor of its own, so that `dir` stays usable
// for openat()-style work on the entries; null when it cannot be opened.
DirStream OpenEntries(const DirHandle& dir);

bool IsDotOrDotDot(const char* name);

// The type of `entry` of `dir` as readdir's d_type spells it (DT_DIR, DT_LNK, DT_REG, ...),
// looked up without following a link where the file system does not fill it in;
// DT_UNKNOWN when the entry is gone.
unsigned char EntryType(const DirHandle& dir, const dirent& entry);

// The path of `name` inside `folder`, with one slash between them.
std::string JoinPath(const std::string& folder, const char* name);

}  // namespace shrinkwell
