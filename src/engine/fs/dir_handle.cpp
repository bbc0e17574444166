#include "fs/dir_handle.h"

#include <fcntl.h>
#include <unistd.h>

namespace shrinkwell {

void UniqueFd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

DirHandle DirHandle::Open(const std::string& path) {
  return DirHandle(UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
}

DirHandle DirHandle::OpenChild(const std::string& name) const {
  return DirHandle(
      UniqueFd(::openat(fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)));
}

DirHandle DirHandle::OpenLinkedChild(const std::string& name) const {
  return DirHandle(UniqueFd(::openat(fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
}

}  // namespace shrinkwell
