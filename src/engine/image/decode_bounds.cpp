#include "image/decode_bounds.h"

namespace shrinkwell {

bool JpegCanHold(std::uint64_t file_bytes, std::uint64_t width, std::uint64_t height) {
  const std::uint64_t blocks = ((width + 7) / 8) * ((height + 7) / 8);
  return file_bytes >= blocks / 8;
}

bool PlausibleForFileSize(std::uint64_t file_bytes, std::uint64_t width, std::uint64_t height) {
  const std::uint64_t pixels = width * height;
  return pixels <= kAlwaysPlausiblePixels || pixels / kMaxPixelsPerByte <= file_bytes;
}

bool DeflateCanHold(std::uint64_t compressed_bytes, std::uint64_t raw_bytes) {
  constexpr std::uint64_t kMaxDeflateRatio = 1032;
  return compressed_bytes >= raw_bytes / kMaxDeflateRatio;
}

}  // namespace shrinkwell
