/*
 * Walks a JPEG's marker structure without decoding it. JpegHeaderSegments lists the segments
 * before the first scan and ReadJpegFrame looks for the frame header among them; JpegPictureEnd
 * goes on through the scans to the end-of-image marker. Both walks step by the length fields, so
 * marker-like bytes inside a segment, such as an embedded thumbnail's, are not taken for markers.
 */
#include "image/jpeg_layout.h"

#include <cstring>

namespace shrinkwell {
namespace {

constexpr std::uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA;

bool StandsAlone(std::uint8_t marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);  // TEM, RST0..RST7
}

std::size_t SegmentLength(std::span<const std::uint8_t> jpeg, std::size_t at) {
  // Big-endian, and counting its own two bytes but not the marker's; the caller must have checked
  // that at + 3 is in range.
  return (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
}

}  // namespace

std::vector<JpegSegment> JpegHeaderSegments(std::span<const std::uint8_t> jpeg) {
  std::vector<JpegSegment> segments;
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != kSoi) return segments;
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const std::uint8_t marker = jpeg[at + 1];
    if (marker == kSos || marker == kEoi || StandsAlone(marker) || marker == 0xFF) break;
    const std::size_t length = SegmentLength(jpeg, at);
    if (length < 2 || length > jpeg.size() - at - 2) break;
    const auto* payload = reinterpret_cast<const char*>(jpeg.data() + at + 4);
    // The payload is a view into `jpeg`, which must outlive the list. A segment at 2 with length
    // 16 has 14 payload bytes from 6, and the next one starts at 20.
    segments.push_back({marker, at, std::string_view(payload, length - 2)});
    at += 2 + length;
  }
  return segments;
}

std::optional<std::size_t> JpegPictureEnd(std::span<const std::uint8_t> jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != kSoi) return std::nullopt;
  std::size_t at = 2;
  bool in_scan = false;  // inside entropy-coded data, where 0xFF 0x00 is a data byte
  while (at + 1 < jpeg.size()) {
    if (jpeg[at] != 0xFF) {
      if (!in_scan) return std::nullopt;
      const void* next = std::memchr(jpeg.data() + at, 0xFF, jpeg.size() - at);
      if (next == nullptr) return std::nullopt;
      at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - jpeg.data());
      continue;
    }
    const std::uint8_t marker = jpeg[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == kEoi) return at + 2;
    // A stuffed zero or a restart marker belongs to the scan, so the walk stays inside it.
    if (in_scan && (marker == 0x00 || StandsAlone(marker))) {
      at += 2;
      continue;
    }
    if (StandsAlone(marker) || marker == 0x00) return std::nullopt;
    if (at + 4 > jpeg.size()) return std::nullopt;
    const std::size_t length = SegmentLength(jpeg, at);
    if (length < 2 || length > jpeg.size() - at - 2) return std::nullopt;
    at += 2 + length;
    // Only a scan header is followed by entropy-coded data. Another segment after a scan, such as
    // a Huffman table between progressive scans, ends that state until the next SOS.
    in_scan = marker == kSos;
  }
  return std::nullopt;
}

std::optional<JpegFrame> ReadJpegFrame(std::span<const std::uint8_t> jpeg) {
  for (const JpegSegment& segment : JpegHeaderSegments(jpeg)) {
    const std::uint8_t m = segment.marker;
    // C4, C8 and CC lie in the SOF range but are DHT, a reserved code and DAC.
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (!frame || segment.payload.size() < 6) continue;
    const auto* p = reinterpret_cast<const std::uint8_t*>(segment.payload.data());
    // Height stands before width in the segment, after the precision byte. Width bytes 0F C0 give
    // 4032.
    return JpegFrame{(p[3] << 8) | p[4], (p[1] << 8) | p[2], p[5]};
  }
  return std::nullopt;
}

std::uint32_t ReadBe32(const std::uint8_t* p) {
  // Widening before the shift keeps a top byte of 0x80 or more out of int's sign bit.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

std::uint32_t ReadLe32(const std::uint8_t* p) {
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
         p[0];
}

void WriteBe32(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value >> 24);
  p[1] = static_cast<std::uint8_t>(value >> 16);
  p[2] = static_cast<std::uint8_t>(value >> 8);
  p[3] = static_cast<std::uint8_t>(value);
}

}  // namespace shrinkwell
