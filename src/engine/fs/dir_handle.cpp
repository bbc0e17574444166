#include "fs/dir_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace shrinkwell {

void UniqueFd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

DirHandle DirHandle::Open(const std::string& path) {
  return DirHandle(UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
}

DirHandle DirHandle::OpenChild(const std::string& name) const {
  UniqueFd child(::openat(fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // Linux answers ENOTDIR, not ELOOP, for a link under O_DIRECTORY | O_NOFOLLOW; the callers
  // tell a link from a file by ELOOP, so a link is named as one.
  if (!child.valid() && errno == ENOTDIR) {
    struct stat entry {};
    if (::fstatat(fd(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode)) {
      errno = ELOOP;
    } else {
      errno = ENOTDIR;
    }
  }
  return DirHandle(std::move(child));
}

DirHandle DirHandle::OpenLinkedChild(const std::string& name) const {
  return DirHandle(UniqueFd(::openat(fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
}

}  // namespace shrinkwell
