#include "report_open.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text_format.h"

namespace shrinkwell::cli {
namespace {

constexpr int kReaderRetryMs = 100;

// The folder's path as the kernel knows it now: absolute, without symbolic links.
std::string PathOf(int fd) {
  char buffer[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

bool Within(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.empty()) return false;
  if (folder == "/") return true;
  return path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    std::string part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = slash + 1;
  }
  return parts;
}

// The folder holding the last component, reached without a link once inside `real_folder`;
// `inside` says whether it lies there. Sets errno on failure; ELOOP names a link refused.
UniqueFd OpenHolder(const std::vector<std::string>& parts, bool absolute,
                    const std::string& real_folder, bool& inside) {
  UniqueFd dir(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (std::size_t i = 0; dir.valid() && i + 1 < parts.size(); ++i) {
    const bool within = Within(PathOf(dir.get()), real_folder);
    UniqueFd next(::openat(dir.get(), parts[i].c_str(),
                           O_PATH | O_DIRECTORY | O_CLOEXEC | (within ? O_NOFOLLOW : 0)));
    struct stat link {};
    if (!next.valid() && within && errno == ENOTDIR &&
        ::fstatat(dir.get(), parts[i].c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(link.st_mode)) {
      errno = ELOOP;
    }
    dir = std::move(next);
  }
  inside = dir.valid() && Within(PathOf(dir.get()), real_folder);
  return dir;
}

// Waits up to kReaderRetryMs for the stop; answers whether it came.
bool StopCame(int stop_fd) {
  pollfd stop{stop_fd, POLLIN, 0};
  return stop_fd >= 0 ? ::poll(&stop, 1, kReaderRetryMs) > 0
                      : (::poll(nullptr, 0, kReaderRetryMs), false);
}

}  // namespace

UniqueFd OpenReportPath(const std::string& path, const std::string& folder, bool append,
                        int stop_fd, std::string& error) {
  const std::string named = "the report " + path;
  std::string real_folder;
  if (!folder.empty()) {
    if (char* real = ::realpath(folder.c_str(), nullptr)) {
      real_folder = real;
      std::free(real);
    }
  }
  const std::vector<std::string> parts = Components(path);
  bool inside = false;
  UniqueFd holder =
      parts.empty() ? UniqueFd() : OpenHolder(parts, path[0] == '/', real_folder, inside);
  if (parts.empty()) errno = EISDIR;
  if (!holder.valid()) {
    const int why = errno;
    error = why == ELOOP ? "cannot open " + named + ": a symbolic link on its way inside " +
                               folder + " is not followed"
                         : "cannot open " + named + ": " + std::strerror(why);
    return UniqueFd();
  }
  const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                    (append ? O_APPEND : O_TRUNC) | (inside ? O_NOFOLLOW : 0);
  bool told = false;
  for (;;) {
    UniqueFd fd(::openat(holder.get(), parts.back().c_str(), flags, 0666));
    if (fd.valid()) return fd;
    const int why = errno;
    struct stat info {};
    const bool waiting_reader = why == ENXIO &&
                                ::fstatat(holder.get(), parts.back().c_str(), &info,
                                          inside ? AT_SYMLINK_NOFOLLOW : 0) == 0 &&
                                S_ISFIFO(info.st_mode);
    if (!waiting_reader) {
      error = why == ELOOP && inside ? "cannot open " + named + ": it is a symbolic link inside " +
                                           folder + ", which is not followed"
                                     : "cannot open " + named + ": " + std::strerror(why);
      return UniqueFd();
    }
    if (!told) {
      std::fprintf(stderr, "shrinkwell-cli: waiting for a reader of %s\n",
                   EscapeControls(named).c_str());
      told = true;
    }
    if (StopCame(stop_fd)) {
      error = "stopped while waiting for a reader of " + named;
      return UniqueFd();
    }
  }
}

}  // namespace shrinkwell::cli
