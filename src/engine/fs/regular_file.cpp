#include "fs/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace shrinkwell {
namespace {

UniqueFd Refused(std::string* error, const char* why) {
  if (error != nullptr) *error = why;
  return UniqueFd();
}

}  // namespace

UniqueFd OpenRegularFile(const DirHandle& dir, const char* name, bool follow_link,
                         struct stat& info, std::string* error) {
  struct stat before {};
  if (::fstatat(dir.fd(), name, &before, follow_link ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
    return Refused(error, std::strerror(errno));
  }
  if (S_ISLNK(before.st_mode)) return Refused(error, "a symbolic link");
  if (!S_ISREG(before.st_mode)) return Refused(error, "not a regular file");
  const int no_follow = follow_link ? 0 : O_NOFOLLOW;
  UniqueFd fd(::openat(dir.fd(), name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | no_follow));
  if (!fd.valid()) {
    // The name became a link after it was looked at.
    return Refused(error, errno == ELOOP ? "a symbolic link" : std::strerror(errno));
  }
  if (::fstat(fd.get(), &info) != 0) return Refused(error, std::strerror(errno));
  // Swapped for something else between the look and the open.
  if (!S_ISREG(info.st_mode)) return Refused(error, "not a regular file");
  if (info.st_dev != before.st_dev || info.st_ino != before.st_ino) {
    return Refused(error, "replaced while it was opened");
  }
  return fd;
}

}  // namespace shrinkwell
