#include "undo/write_record.h"

namespace shrinkwell {

bool FileIdentity::SameSizeAndTime(const struct stat& now) const {
  return bytes == static_cast<std::int64_t>(now.st_size) &&
         mtime_sec == static_cast<std::int64_t>(now.st_mtim.tv_sec) &&
         mtime_nsec == static_cast<std::int64_t>(now.st_mtim.tv_nsec);
}

bool FileIdentity::Is(const struct stat& now) const {
  return device == static_cast<std::uint64_t>(now.st_dev) &&
         inode == static_cast<std::uint64_t>(now.st_ino) && SameSizeAndTime(now);
}

FileIdentity IdentityOf(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino),
                      static_cast<std::int64_t>(info.st_size),
                      static_cast<std::int64_t>(info.st_mtim.tv_sec),
                      static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

}  // namespace shrinkwell
