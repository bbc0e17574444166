#include "photo/photo_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "fs/regular_file.h"
#include "image/decode_memory.h"
#include "image/encode_memory.h"
#include "image/image.h"

namespace shrinkwell {

std::uint64_t EstimatePhotoMemory(const DirHandle& dir, const char* name, std::uint64_t file_size,
                                  double scale, ImageFormat output, bool max_effort,
                                  bool follow_link) {
  // Only regular files are opened: a device named like a photo is left for the photo step
  // to refuse.
  struct stat info {};
  const UniqueFd fd = OpenRegularFile(dir, name, follow_link, info);
  if (!fd.valid()) return 0;
  std::array<std::uint8_t, 64 * 1024> head;
  ssize_t got;
  do {
    got = ::pread(fd.get(), head.data(), head.size(), 0);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return file_size;
  const DecodeMemory decode = EstimateDecodeMemory(
      std::span<const std::uint8_t>(head.data(), static_cast<std::size_t>(got)));
  if (!decode.known) return file_size;
  const double pixels =
      static_cast<double>(decode.width) * scale * (static_cast<double>(decode.height) * scale);
  const auto reduced_pixels = static_cast<std::uint64_t>(pixels > 0 ? pixels : 0);
  // The decoder is gone before the encoder begins.
  return file_size + reduced_pixels * kBytesPerPixel +
         std::max(decode.decoder_bytes, EstimateEncodeMemory(output, max_effort, reduced_pixels));
}

}  // namespace shrinkwell
