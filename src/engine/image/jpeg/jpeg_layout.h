// Where the parts of a JPEG file lie: its header segments, and the end of its picture (the
// end-of-image marker after the last scan), past which phones and cameras append more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace shrinkwell {

struct JpegSegment {
  std::uint8_t marker = 0;
  std::size_t begin = 0;     // at its 0xFF
  std::string_view payload;  // after the length field
  std::size_t end() const { return begin + 4 + payload.size(); }
};

// The segments from SOI up to the first scan (SOS), or to the first malformed one.
std::vector<JpegSegment> JpegHeaderSegments(std::span<const std::uint8_t> jpeg);

// The offset just past the application segments (APPn) that follow SOI: 2 when there are
// none. Segments placed here come after EXIF and JFIF, where readers look for those first.
std::size_t AfterLeadingApplicationSegments(std::span<const std::uint8_t> jpeg);

// The offset just past the end-of-image marker of the picture that opens `jpeg`: its
// segments are walked and its scans' entropy-coded data skipped. Nullopt when the file is
// not a JPEG or ends before its picture does.
std::optional<std::size_t> JpegPictureEnd(std::span<const std::uint8_t> jpeg);

}  // namespace shrinkwell
