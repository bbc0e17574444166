#include "photo/photo_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace shrinkwell {

bool OpenPhotoFile(const PhotoLocation& photo, PhotoFile& file, std::string& error) {
  if (photo.dir == nullptr || !photo.dir->valid()) {
    error = "folder not open";
    return false;
  }
  file.fd = UniqueFd(
      ::openat(photo.dir->fd(), photo.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.fd.valid() || ::fstat(file.fd.get(), &file.info) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(file.info.st_mode) || file.info.st_size > kMaxPhotoBytes) {
    error = S_ISREG(file.info.st_mode) ? "file too large" : "not a regular file";
    return false;
  }
  return true;
}

bool ReadPhotoBytes(const PhotoFile& file, ByteBuffer& bytes, std::string& error) {
  bytes.resize(static_cast<std::size_t>(file.info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pread(file.fd.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (n == 0) break;  // shrank while we read: decode what is there
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return true;
}

}  // namespace shrinkwell
