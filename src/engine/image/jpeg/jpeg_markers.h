// The JPEG markers the engine names, and the rules that sort them: which stand alone without
// a length field, which begin a frame, which belong to applications.
#pragma once

#include <cstdint>
#include <span>

namespace shrinkwell::jpeg_marker {

inline constexpr std::uint8_t kTem = 0x01;
inline constexpr std::uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA;
inline constexpr std::uint8_t kApp0 = 0xE0, kApp1 = 0xE1, kApp2 = 0xE2, kApp15 = 0xEF;
inline constexpr std::uint8_t kCom = 0xFE;
// Before a marker, any number of 0xFF bytes may stand as fill.
inline constexpr std::uint8_t kFill = 0xFF;

inline bool IsRestart(std::uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

// SOI, EOI, TEM and RST0..RST7 carry no length field: the next marker follows them at once.
inline bool HasNoLength(std::uint8_t marker) {
  return marker == kTem || IsRestart(marker) || marker == kSoi || marker == kEoi;
}

// SOF0..SOF15, except DHT (C4), JPG (C8) and DAC (CC), which share their range.
inline bool IsStartOfFrame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

inline bool IsApplication(std::uint8_t marker) { return marker >= kApp0 && marker <= kApp15; }

// Whether `bytes` opens with SOI and holds at least a marker after it.
inline bool OpensJpeg(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && bytes[0] == 0xFF && bytes[1] == kSoi;
}

}  // namespace shrinkwell::jpeg_marker
