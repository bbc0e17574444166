#include "image/jpeg/jpeg_frame.h"

#include "image/byte_order.h"
#include "image/jpeg/jpeg_layout.h"
#include "image/jpeg/jpeg_markers.h"

namespace shrinkwell {

std::optional<JpegFrame> ParseJpegFrame(std::uint8_t marker,
                                        std::span<const std::uint8_t> payload) {
  // Precision, height, width, count; then id, sampling factors and table of each component.
  if (payload.size() < 6) return std::nullopt;
  JpegFrame frame;
  frame.marker = marker;
  frame.height = Be16(&payload[1]);
  frame.width = Be16(&payload[3]);
  frame.components = payload[5];
  if (payload.size() >= 6 + 3 * static_cast<std::size_t>(frame.components)) {
    for (int c = 0; c < frame.components; ++c) frame.sampling.push_back(payload[7 + 3 * c]);
  }
  return frame;
}

std::optional<JpegFrame> ReadJpegFrame(std::span<const std::uint8_t> jpeg) {
  for (const JpegSegment& segment : JpegHeaderSegments(jpeg)) {
    if (!jpeg_marker::IsStartOfFrame(segment.marker)) continue;
    const auto* payload = reinterpret_cast<const std::uint8_t*>(segment.payload.data());
    if (auto frame = ParseJpegFrame(segment.marker, {payload, segment.payload.size()})) {
      return frame;
    }
  }
  return std::nullopt;
}

}  // namespace shrinkwell
