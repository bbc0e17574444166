// Where the --report file is opened, so that a folder another party fills (a synced phone,
// a share) cannot steer it, and so that opening it never blocks where a stop cannot end it.
//
// The path is followed one folder at a time. Once the way has entered FOLDER (or starts
// inside it), no symbolic link is followed any further, the last component included
// (O_NOFOLLOW): whoever can write in FOLDER could otherwise put a link in the report's place
// and have the report's lines, which carry the names of their own files, written into a file
// of the user's outside it. Outside FOLDER links are the user's own and are followed, as
// /dev/stdout and bash's >(…) (/dev/fd/N) need.
//
// The file is opened without blocking. A FIFO with no reader yet is waited for: one line on
// standard error says so, and the open is tried again until a reader comes or the stop
// (Ctrl-C, SIGTERM) wakes `stop_fd`.
#pragma once

#include <string>

#include "fs/dir_handle.h"

namespace shrinkwell::cli {

// Opens `path` for writing, created when missing, emptied unless `append`, with O_NONBLOCK
// set. `folder` is FOLDER, absolute ("" when none was chosen). Answers the descriptor, or an
// invalid one with `error` set to one line (also when the stop came first).
UniqueFd OpenReportPath(const std::string& path, const std::string& folder, bool append,
                        int stop_fd, std::string& error);

}  // namespace shrinkwell::cli
