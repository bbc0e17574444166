#include "photo/photo_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace shrinkwell {
namespace {

// A name that keeps leading elsewhere after this many opens is being replaced over and over;
// the photo is then left to a later run.
constexpr int kOpenAttempts = 4;

enum class Lock { kTaken, kHeld, kNone };

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The exclusive lock, through `file`'s descriptor or, where the file system wants one open
// for writing (NFSv4), through `lock`.
Lock LockPhoto(const PhotoLocation& photo, const PhotoFile& file, UniqueFd& lock) {
  if (::flock(file.fd.get(), LOCK_EX | LOCK_NB) == 0) return Lock::kTaken;
  if (errno == EWOULDBLOCK) return Lock::kHeld;
  if (errno != EBADF) return Lock::kNone;  // no locks here (ENOLCK, EOPNOTSUPP)
  const int no_follow = photo.follow_link ? 0 : O_NOFOLLOW;
  UniqueFd writable(::openat(photo.dir->fd(), photo.name.c_str(),
                             O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | no_follow));
  struct stat info {};
  if (!writable.valid() || ::fstat(writable.get(), &info) != 0 || !SameFile(info, file.info)) {
    return Lock::kNone;
  }
  if (::flock(writable.get(), LOCK_EX | LOCK_NB) != 0) {
    return errno == EWOULDBLOCK ? Lock::kHeld : Lock::kNone;
  }
  lock = std::move(writable);
  return Lock::kTaken;
}

// Whether the name still leads to the opened file, the way it was opened.
bool StillNamed(const PhotoLocation& photo, const PhotoFile& file) {
  struct stat by_name {};
  return ::fstatat(photo.dir->fd(), photo.name.c_str(), &by_name, 0) == 0 &&
         SameFile(by_name, file.info);
}

}  // namespace

PhotoClaim OpenClaimedPhoto(const PhotoLocation& photo, PhotoFile& file, UniqueFd& lock,
                            std::string& error) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    file = PhotoFile{};
    lock = UniqueFd();
    if (!OpenPhotoFile(photo, file, error)) return PhotoClaim::kFailed;
    const Lock locked = LockPhoto(photo, file, lock);
    if (locked == Lock::kHeld) return PhotoClaim::kHeldElsewhere;
    if (StillNamed(photo, file)) return PhotoClaim::kTaken;
  }
  return PhotoClaim::kHeldElsewhere;
}

}  // namespace shrinkwell
