#include "image/jpeg/segment_walk.h"

#include "image/byte_order.h"
#include "image/jpeg/jpeg_markers.h"

namespace shrinkwell {

std::optional<JpegMarkerAt> JpegSegmentWalk::Next() {
  while (steps_left_ > 0) {
    --steps_left_;
    std::uint8_t bytes[2];
    if (!source_.Read(at_, bytes) || bytes[0] != 0xFF) return std::nullopt;
    if (bytes[1] == jpeg_marker::kFill) {
      ++at_;
      continue;
    }
    JpegMarkerAt found{bytes[1], at_};
    if (jpeg_marker::HasNoLength(found.marker)) {
      at_ += 2;
      return found;
    }
    // 0xFF 0x00 stands for a data byte inside a scan, and is no marker outside one.
    if (found.marker == 0x00 || !source_.Read(at_ + 2, bytes)) return std::nullopt;
    const std::uint32_t length = Be16(bytes);
    if (length < 2 || length > source_.Size() - at_ - 2) return std::nullopt;
    found.has_length = true;
    found.payload_size = length - 2;
    at_ += 2 + length;
    return found;
  }
  return std::nullopt;
}

}  // namespace shrinkwell
