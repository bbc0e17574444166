// Fields of a given byte order, read from or written to memory the caller has bounds-checked:
// the image layer's one set of them. JPEG, PNG and ISO media files are big-endian, RIFF and
// BMP little-endian, TIFF (and the TIFF inside EXIF and MPF) either.
#pragma once

#include <cstdint>

namespace shrinkwell {

inline std::uint16_t Be16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
inline std::uint64_t Be64(const std::uint8_t* p) {
  return (std::uint64_t{Be32(p)} << 32) | Be32(p + 4);
}
inline std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// A TIFF's fields, in the order its header names ("MM" big, "II" little).
inline std::uint16_t Tiff16(const std::uint8_t* p, bool big) { return big ? Be16(p) : Le16(p); }
inline std::uint32_t Tiff32(const std::uint8_t* p, bool big) { return big ? Be32(p) : Le32(p); }

inline void PutBe16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value >> 8);
  p[1] = static_cast<std::uint8_t>(value);
}
inline void PutBe32(std::uint8_t* p, std::uint32_t value) {
  PutBe16(p, static_cast<std::uint16_t>(value >> 16));
  PutBe16(p + 2, static_cast<std::uint16_t>(value));
}
inline void PutLe16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void PutLe32(std::uint8_t* p, std::uint32_t value) {
  PutLe16(p, static_cast<std::uint16_t>(value));
  PutLe16(p + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace shrinkwell
