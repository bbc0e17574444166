#include "image/metadata/png_exif.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "image/byte_order.h"

namespace shrinkwell {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kAfterIhdr = 8 + 4 + 4 + 13 + 4;  // signature, IHDR length, type, data, CRC

}  // namespace

bool InsertPngExif(std::vector<std::uint8_t>& png, std::span<const std::uint8_t> tiff) {
  if (png.size() < kAfterIhdr || std::memcmp(png.data(), kSignature, 8) != 0 ||
      std::memcmp(png.data() + 8, "\0\0\0\x0dIHDR", 8) != 0 || tiff.empty() ||
      tiff.size() > 0x7FFFFFFFu - 4) {
    return false;
  }
  std::vector<std::uint8_t> chunk(12 + tiff.size());
  PutBe32(chunk.data(), static_cast<std::uint32_t>(tiff.size()));
  std::memcpy(chunk.data() + 4, "eXIf", 4);
  std::copy(tiff.begin(), tiff.end(), chunk.begin() + 8);
  const uLong crc =
      crc32(crc32(0L, Z_NULL, 0), chunk.data() + 4, static_cast<uInt>(4 + tiff.size()));
  PutBe32(chunk.data() + 8 + tiff.size(), static_cast<std::uint32_t>(crc));
  png.insert(png.begin() + kAfterIhdr, chunk.begin(), chunk.end());
  return true;
}

}  // namespace shrinkwell
