#include "fs/atomic_write.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace shrinkwell {
namespace {

std::string RandomTempName() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(generator()));
  return std::string(kTempPrefix) + digits + kTempSuffix;
}

std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool WriteAll(int fd, std::span<const std::uint8_t> bytes, std::string& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText("write");
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Removes the temporary file unless the rename has taken it.
class TempFileGuard {
 public:
  TempFileGuard(int dir_fd, std::string name) : dir_fd_(dir_fd), name_(std::move(name)) {}
  ~TempFileGuard() {
    if (!released_) ::unlinkat(dir_fd_, name_.c_str(), 0);
  }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  void Release() { released_ = true; }

 private:
  int dir_fd_;
  std::string name_;
  bool released_ = false;
};

// A target that exists but that the user may not write is not replaced behind their back.
bool TargetWritable(const DirHandle& dir, const std::string& target, std::string& error) {
  struct stat existing {};
  if (::fstatat(dir.fd(), target.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    error = ErrnoText("stat target");
    return false;
  }
  if (S_ISLNK(existing.st_mode) && ::fstatat(dir.fd(), target.c_str(), &existing, 0) != 0 &&
      errno == ENOENT) {
    return true;  // a dangling link is replaced like a missing file
  }
  if (::faccessat(dir.fd(), target.c_str(), W_OK, AT_EACCESS) != 0) {
    error = ErrnoText("target not writable");
    return false;
  }
  return true;
}

// Whether `name` in `dir` is still the file open as `fd`.
bool StillNamed(const DirHandle& dir, const std::string& name, int fd) {
  struct stat by_name {
  }, open{};
  return ::fstatat(dir.fd(), name.c_str(), &by_name, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(fd, &open) == 0 && by_name.st_dev == open.st_dev && by_name.st_ino == open.st_ino;
}

// The file is locked for as long as it is being written, so that a run that meets it in
// its folder can tell a live temporary file from one a killed run left behind. A run (here
// or on another machine sharing the folder) that met it in the instant between its making
// and its lock may have taken the lock first and removed it: the lock then fails, or the
// name no longer leads to this file, and another name is tried. Where the file system has
// no locks at all, nobody can take one and the file is written unlocked.
UniqueFd CreateTempFile(const DirHandle& dir, std::string& name, std::string& error) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    name = RandomTempName();
    UniqueFd fd(::openat(dir.fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.valid()) {
      if (errno != EEXIST) break;
      continue;
    }
    const bool locked = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
    if (!locked && errno == EWOULDBLOCK) continue;  // a clean-up holds it and removes it
    if (StillNamed(dir, name, fd.get())) return fd;
  }
  error = ErrnoText("create temporary file");
  return UniqueFd();
}

bool StillTheSameFile(const DirHandle& dir, const std::string& target, const struct stat& like) {
  struct stat now {};
  return ::fstatat(dir.fd(), target.c_str(), &now, 0) == 0 && now.st_dev == like.st_dev &&
         now.st_ino == like.st_ino && now.st_size == like.st_size &&
         now.st_mtim.tv_sec == like.st_mtim.tv_sec && now.st_mtim.tv_nsec == like.st_mtim.tv_nsec;
}

// The photo's bytes are kept elsewhere first; a photo that changed meanwhile takes them back.
bool RunBeforeReplace(BeforeReplace* step, const DirHandle& dir, const std::string& target,
                      const struct stat& like, bool replacing_like, std::string& error) {
  if (step == nullptr) return true;
  if (!step->Run(dir, target, like, error)) return false;
  if (replacing_like && !StillTheSameFile(dir, target, like)) {
    step->Undo();
    error = "the photo changed while it was being shrunk";
    return false;
  }
  return true;
}

// Renames the temporary file to the target. With `create_only` an existing target is never
// replaced: RENAME_NOREPLACE, or where the file system refuses that flag (NFS, some FUSE
// file systems) a hard link, which fails on an existing name just the same; the temporary
// name is then removed.
bool PutInPlace(const DirHandle& dir, const std::string& temp_name, const std::string& target,
                bool create_only, std::string& error) {
  if (!create_only) {
    if (::renameat(dir.fd(), temp_name.c_str(), dir.fd(), target.c_str()) == 0) return true;
    error = ErrnoText("rename");
    return false;
  }
  if (::renameat2(dir.fd(), temp_name.c_str(), dir.fd(), target.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    error = ErrnoText("rename");
    return false;
  }
  if (::linkat(dir.fd(), temp_name.c_str(), dir.fd(), target.c_str(), 0) != 0) {
    error = ErrnoText("link");
    return false;
  }
  ::unlinkat(dir.fd(), temp_name.c_str(), 0);
  return true;
}

}  // namespace

void CarryOverAttributes(int fd, const struct stat& like) {
  struct stat own {};
  if (::fstat(fd, &own) == 0 && (own.st_uid != like.st_uid || own.st_gid != like.st_gid)) {
    [[maybe_unused]] int ignored = ::fchown(fd, like.st_uid, like.st_gid);
  }
  ::fchmod(fd, like.st_mode & 07777);
  const struct timespec times[2] = {like.st_atim, like.st_mtim};
  ::futimens(fd, times);
}

bool IsTempFileName(const char* name) {
  const std::size_t prefix = sizeof kTempPrefix - 1, suffix = sizeof kTempSuffix - 1;
  const std::size_t length = std::strlen(name);
  if (length != prefix + 16 + suffix) return false;
  if (std::strncmp(name, kTempPrefix, prefix) != 0) return false;
  if (std::strcmp(name + prefix + 16, kTempSuffix) != 0) return false;
  for (std::size_t i = prefix; i < prefix + 16; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool RemoveStaleTempFile(const DirHandle& dir, const char* name) {
  if (!IsTempFileName(name)) return false;
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueFd fd(::openat(dir.fd(), name, O_RDWR | kFlags));
  if (!fd.valid() && errno == EACCES) fd = UniqueFd(::openat(dir.fd(), name, O_RDONLY | kFlags));
  struct stat info {};
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;  // a live writer holds it
  return ::unlinkat(dir.fd(), name, 0) == 0;
}

bool CanWriteTarget(const DirHandle& dir, const std::string& target, std::string& error) {
  if (::faccessat(dir.fd(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
    error = ErrnoText("folder not writable");
    return false;
  }
  return TargetWritable(dir, target, error);
}

WriteResult WriteFileAtomically(const DirHandle& dir, const std::string& target,
                                std::span<const std::uint8_t> bytes, const struct stat& like,
                                bool replacing_like, WrittenFiles& written,
                                BeforeReplace* before_replace, bool create_only) {
  WriteResult result;
  if (!TargetWritable(dir, target, result.error)) return result;
  std::string temp_name;
  UniqueFd fd = CreateTempFile(dir, temp_name, result.error);
  if (!fd.valid()) return result;
  TempFileGuard guard(dir.fd(), temp_name);

  if (!WriteAll(fd.get(), bytes, result.error)) return result;
  CarryOverAttributes(fd.get(), like);
  if (::fsync(fd.get()) != 0) {
    result.error = ErrnoText("fsync");
    return result;
  }
  struct stat written_stat {};
  if (::fstat(fd.get(), &written_stat) != 0) {
    result.error = ErrnoText("stat temporary file");
    return result;
  }
  written.Add(written_stat.st_dev, written_stat.st_ino);
  if (replacing_like && !StillTheSameFile(dir, target, like)) {
    result.error = "the photo changed while it was being shrunk";
    return result;
  }
  if (!RunBeforeReplace(before_replace, dir, target, like, replacing_like, result.error)) {
    return result;
  }
  if (!PutInPlace(dir, temp_name, target, create_only, result.error)) {
    if (before_replace != nullptr) before_replace->Undo();
    return result;
  }
  guard.Release();
  fd.Reset();  // drops the lock; the data is on disk already (fsync)
  result.ok = true;
  result.size = written_stat.st_size;
  result.info = written_stat;
  return result;
}

}  // namespace shrinkwell
