#include "image/exif_orientation.h"

#include <optional>

#include "image/byte_order.h"

namespace shrinkwell {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;

struct TiffReader {
  std::span<const std::uint8_t> data;
  bool little_endian = true;

  bool Has(std::size_t offset, std::size_t size) const {
    return offset <= data.size() && size <= data.size() - offset;
  }
  std::uint16_t U16(std::size_t at) const { return Tiff16(&data[at], !little_endian); }
  std::uint32_t U32(std::size_t at) const { return Tiff32(&data[at], !little_endian); }
  // The first value of an entry of one of TIFF's integer types, which lies in the entry
  // itself: BYTE, SHORT and LONG and their signed forms. Null for any other type.
  std::optional<std::int64_t> InlineInteger(std::size_t entry) const {
    switch (U16(entry + 2)) {
      case 1:
        return data[entry + 8];  // BYTE
      case 6:
        return static_cast<std::int8_t>(data[entry + 8]);  // SBYTE
      case 3:
        return U16(entry + 8);  // SHORT
      case 8:
        return static_cast<std::int16_t>(U16(entry + 8));  // SSHORT
      case 4:
        return U32(entry + 8);  // LONG
      case 9:
        return static_cast<std::int32_t>(U32(entry + 8));  // SLONG
      default:
        return std::nullopt;
    }
  }
};

}  // namespace

Orientation ParseExifOrientation(std::span<const std::uint8_t> tiff) {
  TiffReader reader{tiff};
  if (!reader.Has(0, 8)) return Orientation::kNormal;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    reader.little_endian = true;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    reader.little_endian = false;
  } else {
    return Orientation::kNormal;
  }
  if (reader.U16(2) != 42) return Orientation::kNormal;
  const std::size_t ifd = reader.U32(4);
  if (!reader.Has(ifd, 2)) return Orientation::kNormal;
  const std::size_t count = reader.U16(ifd);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = ifd + 2 + i * 12;
    if (!reader.Has(entry, 12)) break;
    if (reader.U16(entry) != kOrientationTag) continue;
    // Readers take the value from whichever integer type the camera chose (Panasonic writes
    // a LONG); a value no orientation has is ignored as they ignore it.
    const std::optional<std::int64_t> value = reader.InlineInteger(entry);
    if (!value || reader.U32(entry + 4) < 1) break;
    if (*value >= 1 && *value <= 8) return static_cast<Orientation>(*value);
    break;
  }
  return Orientation::kNormal;
}

}  // namespace shrinkwell
