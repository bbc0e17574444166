// The output stamp in JPEG (a COM segment) and PNG (a tEXt chunk), both right after the
// file's leading header segments, so that a reader finds them in the first bytes.
#include <zlib.h>

#include <algorithm>

#include "image/stamp/stamp_places.h"

namespace shrinkwell::stamp_places {
namespace {

constexpr std::uint8_t kCom = 0xFE, kSos = 0xDA, kEoi = 0xD9;
constexpr std::size_t kPngSignature = 8;
constexpr char kPngKeyword[] = "Software";  // with its NUL separator: 9 bytes
constexpr std::size_t kPngKeywordBytes = sizeof kPngKeyword;

bool IsApp(std::uint8_t marker) { return marker >= 0xE0 && marker <= 0xEF; }
// Markers that stand alone, without a length: TEM and RST0..RST7.
bool IsStandalone(std::uint8_t marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

void PutBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24), p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8), p[3] = static_cast<std::uint8_t>(v);
}

std::uint32_t Crc(const std::uint8_t* data, std::size_t length) {
  return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(length)));
}

}  // namespace

bool StampJpeg(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8 || text.size() > 65533) {
    error = "not a JPEG file";
    return false;
  }
  std::size_t at = 2;
  while (at + 4 <= bytes.size() && bytes[at] == 0xFF && IsApp(bytes[at + 1])) {
    const std::size_t length = Be16(&bytes[at + 2]);
    if (length < 2 || length > bytes.size() - at - 2) break;
    at += 2 + length;
  }
  if (at + 2 > bytes.size() || bytes[at] != 0xFF) {
    error = "JPEG header segments damaged";
    return false;
  }
  const std::size_t length = text.size() + 2;
  std::vector<std::uint8_t> segment = {0xFF, kCom, static_cast<std::uint8_t>(length >> 8),
                                       static_cast<std::uint8_t>(length)};
  segment.insert(segment.end(), text.begin(), text.end());
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), segment.begin(), segment.end());
  return true;
}

std::optional<OutputStamp> FindJpeg(StampSource& source) {
  std::uint64_t at = 2;
  std::uint8_t header[4];
  for (int step = 0; step < kMaxSteps && source.Read(at, 2, header); ++step) {
    if (header[0] != 0xFF) return std::nullopt;
    if (header[1] == 0xFF) {  // a fill byte before the marker
      ++at;
      continue;
    }
    const std::uint8_t marker = header[1];
    if (marker == kSos || marker == kEoi) return std::nullopt;
    if (IsStandalone(marker)) {
      at += 2;
      continue;
    }
    if (!source.Read(at, 4, header)) return std::nullopt;
    const std::size_t length = Be16(header + 2);
    if (length < 2) return std::nullopt;
    if (marker == kCom && length - 2 <= kMaxStampText) {
      std::string text;
      if (!source.ReadText(at + 4, length - 2, text)) return std::nullopt;
      if (auto found = ParseOutputStamp(text)) return found;
    }
    at += 2 + length;
  }
  return std::nullopt;
}

bool StampPng(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error) {
  constexpr std::size_t kAfterIhdr = kPngSignature + 8 + 13 + 4;
  if (bytes.size() < kAfterIhdr || Be32(&bytes[kPngSignature]) != 13 ||
      std::string_view(reinterpret_cast<const char*>(&bytes[kPngSignature + 4]), 4) != "IHDR") {
    error = "PNG header damaged";
    return false;
  }
  const std::size_t data_length = kPngKeywordBytes + text.size();
  std::vector<std::uint8_t> chunk(12 + data_length);
  PutBe32(chunk.data(), static_cast<std::uint32_t>(data_length));
  std::copy_n("tEXt", 4, chunk.begin() + 4);
  std::copy_n(kPngKeyword, kPngKeywordBytes, chunk.begin() + 8);
  std::copy(text.begin(), text.end(), chunk.begin() + 8 + kPngKeywordBytes);
  PutBe32(&chunk[8 + data_length], Crc(&chunk[4], 4 + data_length));
  bytes.insert(bytes.begin() + kAfterIhdr, chunk.begin(), chunk.end());
  return true;
}

std::optional<OutputStamp> FindPng(StampSource& source) {
  std::uint64_t at = kPngSignature;
  std::uint8_t header[8];
  for (int step = 0; step < kMaxSteps && source.Read(at, 8, header); ++step) {
    const std::uint32_t length = Be32(header);
    const std::string_view type(reinterpret_cast<const char*>(header + 4), 4);
    if (length > 0x7FFFFFFFu || type == "IDAT" || type == "IEND") return std::nullopt;
    if (type == "tEXt" && length >= kPngKeywordBytes &&
        length - kPngKeywordBytes <= kMaxStampText) {
      std::vector<std::uint8_t> chunk;  // type, data and CRC
      if (!source.Read(at + 4, 4 + length + 4, chunk)) return std::nullopt;
      const std::string_view data(reinterpret_cast<const char*>(&chunk[4]), length);
      if (Crc(chunk.data(), 4 + length) == Be32(&chunk[4 + length]) &&
          data.substr(0, kPngKeywordBytes) == std::string_view(kPngKeyword, kPngKeywordBytes)) {
        if (auto found = ParseOutputStamp(data.substr(kPngKeywordBytes))) return found;
      }
    }
    at += 12 + std::uint64_t{length};
  }
  return std::nullopt;
}

}  // namespace shrinkwell::stamp_places
