// Opening a file of a folder that another party may fill, for reading: only a regular file
// is ever opened, so that a FIFO named like a photo is never opened (which would let its
// writer through) and a device is never read; a symbolic link is not followed unless asked.
#pragma once

#include <sys/stat.h>

#include <string>

#include "fs/dir_handle.h"

namespace shrinkwell {

// Opens `name` inside `dir` for reading when it is a regular file: it is looked at first
// (fstatat, without following a link unless `follow_link`), opened without blocking and
// without following a link, and looked at again through the descriptor, which must be the
// same file. `info` is the open file's state. Invalid, with `error` (when not null) saying
// why, otherwise: "a symbolic link", "not a regular file", or the system's reason.
UniqueFd OpenRegularFile(const DirHandle& dir, const char* name, bool follow_link,
                         struct stat& info, std::string* error = nullptr);

}  // namespace shrinkwell
