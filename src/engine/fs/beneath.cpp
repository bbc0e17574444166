#include "fs/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace shrinkwell {
namespace {

// Set once openat2 answered ENOSYS (an older kernel) or EPERM (a seccomp filter that does
// not know it), so that later opens go straight to the walk by components.
std::atomic<bool> g_no_openat2{false};

int OpenAt2(int dir, const char* path, int flags, LinksBeneath links) {
  open_how how{};
  how.flags = static_cast<unsigned long long>(flags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  if (links == LinksBeneath::kRefused) how.resolve |= RESOLVE_NO_SYMLINKS;
  return static_cast<int>(::syscall(SYS_openat2, dir, path, &how, sizeof how));
}

// One component at a time: every folder on the way opened with O_NOFOLLOW | O_DIRECTORY
// relative to the last, the last component with O_NOFOLLOW.
int OpenByComponents(int root, std::string_view relative, int flags) {
  UniqueFd at(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  while (at.valid()) {
    const std::size_t slash = relative.find('/');
    const std::string part(relative.substr(0, slash));
    if (part == "..") {
      errno = EXDEV;
      return -1;
    }
    if (slash == std::string_view::npos) {
      if (part.empty() || part == ".") return ::openat(at.get(), ".", flags);
      return ::openat(at.get(), part.c_str(), flags | O_NOFOLLOW);
    }
    relative.remove_prefix(slash + 1);
    if (part.empty() || part == ".") continue;
    at = UniqueFd(
        ::openat(at.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return -1;
}

}  // namespace

UniqueFd OpenBeneath(const DirHandle& root, std::string_view relative, int flags,
                     LinksBeneath links) {
  flags |= O_CLOEXEC;
  if (!root.valid()) {
    errno = EBADF;
    return UniqueFd();
  }
  if (!relative.empty() && relative.front() == '/') {
    errno = EXDEV;
    return UniqueFd();
  }
  const std::string path = relative.empty() ? std::string(".") : std::string(relative);
  if (!g_no_openat2.load(std::memory_order_relaxed)) {
    const int fd = OpenAt2(root.fd(), path.c_str(), flags, links);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return UniqueFd(fd);
    g_no_openat2.store(true, std::memory_order_relaxed);
  }
  return UniqueFd(OpenByComponents(root.fd(), path, flags));
}

DirHandle OpenFolderBeneath(const DirHandle& root, std::string_view relative, LinksBeneath links) {
  return DirHandle(OpenBeneath(root, relative, O_RDONLY | O_DIRECTORY, links));
}

}  // namespace shrinkwell
