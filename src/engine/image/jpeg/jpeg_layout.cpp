#include "image/jpeg/jpeg_layout.h"

#include <cstring>

#include "image/jpeg/jpeg_markers.h"
#include "image/jpeg/segment_walk.h"

namespace shrinkwell {
namespace {

// Where the marker that ends the entropy-coded data from `at` begins: the first 0xFF that
// is neither a stuffed data byte (0xFF 0x00), a restart marker inside the scan, nor fill.
std::optional<std::size_t> ScanEnd(std::span<const std::uint8_t> jpeg, std::size_t at) {
  while (at + 1 < jpeg.size()) {
    const void* next = std::memchr(jpeg.data() + at, 0xFF, jpeg.size() - at);
    if (next == nullptr) return std::nullopt;
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - jpeg.data());
    if (at + 1 >= jpeg.size()) return std::nullopt;
    const std::uint8_t marker = jpeg[at + 1];
    if (marker == jpeg_marker::kFill) {
      ++at;
    } else if (marker == 0x00 || marker == jpeg_marker::kTem || jpeg_marker::IsRestart(marker)) {
      at += 2;
    } else {
      return at;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<JpegSegment> JpegHeaderSegments(std::span<const std::uint8_t> jpeg) {
  std::vector<JpegSegment> segments;
  if (!jpeg_marker::OpensJpeg(jpeg)) return segments;
  SpanByteSource source(jpeg);
  JpegSegmentWalk walk(source);
  while (const auto found = walk.Next()) {
    if (found->marker == jpeg_marker::kSos || found->marker == jpeg_marker::kEoi) break;
    if (!found->has_length) continue;
    const auto* payload = reinterpret_cast<const char*>(jpeg.data() + found->payload_begin());
    segments.push_back({found->marker, static_cast<std::size_t>(found->begin),
                        std::string_view(payload, found->payload_size)});
  }
  return segments;
}

std::size_t AfterLeadingApplicationSegments(std::span<const std::uint8_t> jpeg) {
  std::size_t at = 2;
  for (const JpegSegment& segment : JpegHeaderSegments(jpeg)) {
    if (!jpeg_marker::IsApplication(segment.marker)) break;
    at = segment.end();
  }
  return at;
}

std::optional<std::size_t> JpegPictureEnd(std::span<const std::uint8_t> jpeg) {
  if (!jpeg_marker::OpensJpeg(jpeg)) return std::nullopt;
  SpanByteSource source(jpeg);
  JpegSegmentWalk walk(source);
  while (const auto found = walk.Next()) {
    if (found->marker == jpeg_marker::kEoi) return static_cast<std::size_t>(found->end());
    if (found->marker != jpeg_marker::kSos) continue;
    const auto next = ScanEnd(jpeg, static_cast<std::size_t>(found->end()));
    if (!next) return std::nullopt;
    walk.ResumeAt(*next);
  }
  return std::nullopt;
}

}  // namespace shrinkwell
