#include "fs/trash_orphans.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

#include "fs/folder_entries.h"

namespace shrinkwell {
namespace {

constexpr char kInfoSuffix[] = ".trashinfo";
constexpr char kInfoHeader[] = "[Trash Info]\n";
constexpr std::size_t kMaxInfoBytes = 16 << 10;  // a Path= of PATH_MAX, escaped, and the rest

bool HasFile(int files, const std::string& entry) {
  struct stat info {};
  return ::fstatat(files, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

bool IsOurs(int fd) {
  std::string text(kMaxInfoBytes, '\0');
  const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
  if (n <= 0) return false;
  text.resize(static_cast<std::size_t>(n));
  return text.starts_with(kInfoHeader) &&
         text.find(std::string("\n") + kOwnInfoLine) != std::string::npos;
}

// Removes `name` from info/ when it is an orphan of ours that nobody holds.
bool RemoveWhenOrphan(const TrashDir& trash, const char* name) {
  const std::size_t length = std::strlen(name), suffix = sizeof kInfoSuffix - 1;
  if (length <= suffix || std::strcmp(name + length - suffix, kInfoSuffix) != 0) return false;
  const std::string entry(name, length - suffix);
  if (HasFile(trash.files.get(), entry)) return false;
  // Opened for writing where allowed: NFSv4 refuses an exclusive lock through a descriptor
  // open for reading only.
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueFd fd(::openat(trash.info.get(), name, O_RDWR | kFlags));
  if (!fd.valid() && errno == EACCES) fd = UniqueFd(::openat(trash.info.get(), name, kFlags));
  struct stat open {
  }, by_name{};
  if (!fd.valid() || ::fstat(fd.get(), &open) != 0 || !S_ISREG(open.st_mode)) return false;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !IsOurs(fd.get())) return false;
  // Held by us now: a trasher of ours lets go only once its file is in place.
  if (HasFile(trash.files.get(), entry)) return false;
  if (::fstatat(trash.info.get(), name, &by_name, AT_SYMLINK_NOFOLLOW) != 0 ||
      by_name.st_dev != open.st_dev || by_name.st_ino != open.st_ino) {
    return false;
  }
  return ::unlinkat(trash.info.get(), name, 0) == 0;
}

// Whether this process has yet to clean the trash whose info/ is `info`; marks it cleaned.
// Known by identity and path, so that a trash removed and made again is cleaned again even
// where its folder's inode number comes back.
bool FirstVisit(int info) {
  static std::mutex mutex;
  static std::set<std::tuple<dev_t, ino_t, std::string>> visited;
  struct stat folder {};
  if (::fstat(info, &folder) != 0) return false;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(info);
  const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
  const std::lock_guard lock(mutex);
  return visited.emplace(folder.st_dev, folder.st_ino, std::string(path, n > 0 ? n : 0)).second;
}

}  // namespace

int RemoveOrphanInfosOnce(const TrashDir& trash) {
  if (!FirstVisit(trash.info.get())) return 0;
  // A descriptor of its own for the listing: the caller's stays where it is.
  const int listing = ::openat(trash.info.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return 0;
  const DirStream entries(::fdopendir(listing));
  if (!entries) {
    ::close(listing);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(entries.get())) {
    if (RemoveWhenOrphan(trash, entry->d_name)) ++removed;
  }
  return removed;
}

}  // namespace shrinkwell
