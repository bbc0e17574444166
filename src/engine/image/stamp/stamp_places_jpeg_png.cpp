// The output stamp in JPEG (a COM segment) and PNG (a tEXt chunk), both right after the
// file's leading header segments, so that a reader finds them in the first bytes.
#include <zlib.h>

#include <algorithm>
#include <span>
#include <string_view>

#include "image/jpeg/byte_source.h"
#include "image/jpeg/jpeg_markers.h"
#include "image/jpeg/segment_walk.h"
#include "image/stamp/stamp_places.h"

namespace shrinkwell::stamp_places {
namespace {

constexpr std::size_t kPngSignature = 8;
constexpr char kPngKeyword[] = "Software";  // with its NUL separator: 9 bytes
constexpr std::size_t kPngKeywordBytes = sizeof kPngKeyword;

// The file as the segment walk reads it, each read bounded as StampSource bounds it.
class StampByteSource final : public ByteSource {
 public:
  explicit StampByteSource(StampSource& source) : source_(source) {}
  std::uint64_t Size() const override { return source_.size(); }
  bool Read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    return source_.Read(offset, out.size(), out.data());
  }

 private:
  StampSource& source_;
};

std::uint32_t Crc(const std::uint8_t* data, std::size_t length) {
  return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(length)));
}

// Whether the segment at `found` is JFIF's APP0 or EXIF's APP1.
bool OpensWithJfifOrExif(std::span<const std::uint8_t> bytes, const JpegMarkerAt& found) {
  const auto payload = bytes.subspan(static_cast<std::size_t>(found.payload_begin()),
                                     found.payload_size);
  const auto starts = [&](std::string_view with) {
    return payload.size() >= with.size() && std::equal(with.begin(), with.end(), payload.begin());
  };
  return (found.marker == jpeg_marker::kApp0 && starts(std::string_view("JFIF\0", 5))) ||
         (found.marker == jpeg_marker::kApp1 && starts(std::string_view("Exif\0\0", 6)));
}

}  // namespace

bool StampJpeg(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error) {
  if (!jpeg_marker::OpensJpeg(bytes) || text.size() > 65533) {
    error = "not a JPEG file";
    return false;
  }
  // After the application segments that open the file, as far as the finder reaches
  // without a read of its own: the stamp ends within the first StampSource::kHeadBytes and
  // within the walk's kMaxSteps, so that no metadata, however large or however many its
  // segments (Extended XMP, an ICC profile in chunks), hides it. JFIF's APP0 and EXIF's
  // APP1 stay first whatever their size, where readers look for them.
  const std::size_t segment_size = 4 + text.size();
  std::size_t at = 2;
  bool leading = true;
  int segments = 0;
  SpanByteSource source(bytes);
  JpegSegmentWalk walk(source);
  while (const auto found = walk.Next()) {
    if (!found->has_length || !jpeg_marker::IsApplication(found->marker)) break;
    leading = leading && OpensWithJfifOrExif(bytes, *found);
    ++segments;
    const bool reachable = found->end() + segment_size <= StampSource::kHeadBytes &&
                           segments < kMaxSteps;
    if (!leading && !reachable) break;
    at = static_cast<std::size_t>(found->end());
  }
  if (at + 2 > bytes.size() || bytes[at] != 0xFF) {
    error = "JPEG header segments damaged";
    return false;
  }
  std::vector<std::uint8_t> segment = {0xFF, jpeg_marker::kCom, 0, 0};
  PutBe16(&segment[2], static_cast<std::uint16_t>(text.size() + 2));
  segment.insert(segment.end(), text.begin(), text.end());
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), segment.begin(), segment.end());
  return true;
}

std::optional<OutputStamp> FindJpeg(StampSource& source) {
  StampByteSource bytes(source);
  JpegSegmentWalk walk(bytes, 2, kMaxSteps);
  while (const auto found = walk.Next()) {
    if (found->marker == jpeg_marker::kSos || found->marker == jpeg_marker::kEoi) break;
    if (found->marker != jpeg_marker::kCom || found->payload_size > kMaxStampText) continue;
    std::string text;
    if (!source.ReadText(found->payload_begin(), found->payload_size, text)) break;
    if (auto stamp = ParseOutputStamp(text)) return stamp;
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
