#include "image/stamp/stamp_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace shrinkwell {
namespace {

// Reads exactly `length` bytes at `offset`, or answers false.
bool PreadAll(int fd, std::uint64_t offset, std::size_t length, std::uint8_t* out) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

StampSource::StampSource(std::span<const std::uint8_t> bytes) : size_(bytes.size()), head_(bytes) {}

StampSource::StampSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {
  head_storage_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeadBytes)));
  if (!PreadAll(fd, 0, head_storage_.size(), head_storage_.data())) {
    head_storage_.clear();  // unreadable: the file shows as empty
    size_ = 0;
  }
  head_ = head_storage_;
}

bool StampSource::Read(std::uint64_t offset, std::size_t length, std::uint8_t* out) {
  if (length > kMaxRead || offset > size_ || length > size_ - offset) return false;
  if (length == 0) return true;
  if (offset + length <= head_.size()) {
    std::memcpy(out, head_.data() + offset, length);
    return true;
  }
  if (fd_ < 0 || preads_left_ <= 0) return false;
  --preads_left_;
  return PreadAll(fd_, offset, length, out);
}

bool StampSource::Read(std::uint64_t offset, std::size_t length, std::vector<std::uint8_t>& out) {
  if (length > kMaxRead) return false;
  out.resize(length);
  return Read(offset, length, out.data());
}

bool StampSource::ReadText(std::uint64_t offset, std::size_t length, std::string& out) {
  if (length > kMaxRead) return false;
  out.resize(length);
  return Read(offset, length, reinterpret_cast<std::uint8_t*>(out.data()));
}

}  // namespace shrinkwell
