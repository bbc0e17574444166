#include "image/metadata/jpeg_comments.h"

#include <string_view>

#include "image/byte_order.h"
#include "image/jpeg/jpeg_layout.h"
#include "image/jpeg/jpeg_markers.h"
#include "image/stamp/output_stamp.h"

namespace shrinkwell {
namespace {

constexpr std::size_t kMaxPayload = 65533;

// The length of the UTF-8 sequence at `at`, or 0 when none is there.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  const std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

void AppendAsXmlText(std::string_view comment, std::string& out) {
  while (!comment.empty() && comment.back() == '\0') comment.remove_suffix(1);
  for (std::size_t at = 0; at < comment.size();) {
    const unsigned char c = static_cast<unsigned char>(comment[at]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      ++at;
      continue;
    }
    if (const std::size_t length = Utf8Length(comment, at)) {
      out.append(comment.substr(at, length));
      at += length;
      continue;
    }
    out += static_cast<char>(0xC0 | (c >> 6));  // Latin-1, at or above 0x80
    out += static_cast<char>(0x80 | (c & 0x3F));
    ++at;
  }
}

}  // namespace

std::vector<std::string> ReadJpegComments(std::span<const std::uint8_t> jpeg) {
  std::vector<std::string> comments;
  for (const JpegSegment& segment : JpegHeaderSegments(jpeg)) {
    if (segment.marker != jpeg_marker::kCom || ParseOutputStamp(segment.payload)) continue;
    comments.emplace_back(segment.payload);
  }
  return comments;
}

bool InsertJpegComments(std::vector<std::uint8_t>& jpeg, const std::vector<std::string>& comments) {
  if (comments.empty()) return true;
  const std::size_t at = AfterLeadingApplicationSegments(jpeg);
  if (!jpeg_marker::OpensJpeg(jpeg) || at > jpeg.size()) return false;
  std::vector<std::uint8_t> segments;
  for (const std::string& comment : comments) {
    if (comment.size() > kMaxPayload) return false;
    const std::size_t begin = segments.size();
    segments.insert(segments.end(), {0xFF, jpeg_marker::kCom, 0, 0});
    PutBe16(&segments[begin + 2], static_cast<std::uint16_t>(comment.size() + 2));
    segments.insert(segments.end(), comment.begin(), comment.end());
  }
  jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(at), segments.begin(), segments.end());
  return true;
}

std::string CommentsAsXmpText(const std::vector<std::string>& comments) {
  std::string text;
  for (const std::string& comment : comments) {
    if (!text.empty()) text += '\n';
    AppendAsXmlText(comment, text);
  }
  return text;
}

}  // namespace shrinkwell
