// The one walk over a JPEG file's markers, through a ByteSource: from just past SOI, each
// marker in turn with where its segment lies, fill bytes passed over, until the walk finds
// a byte that does not begin a marker, a length field below 2, a segment that runs past the
// file's end, or its step limit. What a marker means, and where to stop (the first scan, the
// end of the picture), is each user's own; past a scan's entropy-coded data the user tells
// the walk where the next marker is (see jpeg_layout.h, JpegPictureEnd).
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "image/jpeg/byte_source.h"

namespace shrinkwell {

struct JpegMarkerAt {
  std::uint8_t marker = 0;
  std::uint64_t begin = 0;         // at its 0xFF
  bool has_length = false;         // see jpeg_marker::HasNoLength
  std::uint32_t payload_size = 0;  // the segment's bytes after its length field
  std::uint64_t payload_begin() const { return begin + (has_length ? 4 : 2); }
  std::uint64_t end() const { return payload_begin() + payload_size; }
};

class JpegSegmentWalk {
 public:
  static constexpr int kNoStepLimit = std::numeric_limits<int>::max();

  // `max_steps` bounds the markers and fill bytes one walk reads, for a source that costs a
  // read each (see marker_source.h); a file in memory needs none.
  explicit JpegSegmentWalk(ByteSource& source, std::uint64_t at = 2, int max_steps = kNoStepLimit)
      : source_(source), at_(at), steps_left_(max_steps) {}

  // The next marker, the walk then past its segment; nullopt once the walk ends.
  std::optional<JpegMarkerAt> Next();
  // Goes on from `at` (the next marker after a scan's entropy-coded data).
  void ResumeAt(std::uint64_t at) { at_ = at; }

 private:
  ByteSource& source_;
  std::uint64_t at_;
  int steps_left_;
};

}  // namespace shrinkwell
