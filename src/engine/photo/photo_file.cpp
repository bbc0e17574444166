#include "photo/photo_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fs/regular_file.h"
#include "fs/trash_dirs.h"

namespace shrinkwell {

bool OpenPhotoFile(const PhotoLocation& photo, PhotoFile& file, std::string& error) {
  if (photo.dir == nullptr || !photo.dir->valid()) {
    error = "folder not open";
    return false;
  }
  file.fd = OpenRegularFile(*photo.dir, photo.name.c_str(), photo.follow_link, file.info, &error);
  if (!file.fd.valid()) return false;
  if (photo.follow_link && LiesInTrash(file.fd.get())) {
    file.fd.Reset();
    error = "a symbolic link into a Trash";
    return false;
  }
  if (file.info.st_size > kMaxPhotoBytes) {
    error = "file too large";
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
