// Rebuilding the JPEG that a reversibly recompressed JPEG XL file holds (jxl_transcode.h),
// over libjxl's decoder, without decoding pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace shrinkwell {

// Puts the JPEG that `jxl` rebuilds into `jpeg`. The output buffer grows as libjxl asks
// (libjxl 0.7 reports JXL_DEC_JPEG_NEED_MORE_OUTPUT even when it wrote nothing into the
// space it had, so a buffer that does not grow would be asked for more forever), up to
// `max_bytes`. False, with a reason, for a file that holds no JPEG to rebuild, is damaged
// or truncated, or would rebuild to more than `max_bytes`. Nothing unwinds through libjxl.
bool RebuildJpeg(std::span<const std::uint8_t> jxl, std::size_t max_bytes,
                 std::vector<std::uint8_t>& jpeg, std::string& error);

}  // namespace shrinkwell
