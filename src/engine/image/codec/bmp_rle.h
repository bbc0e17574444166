// The run-length encodings of BMP (RLE8 and RLE4), decoded into palette indices.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace shrinkwell {

// Decodes `data` (the bitmap's bytes, from its pixel offset on) into `indices`: width ×
// height palette indices, rows top to bottom. Pixels the stream skips (by a delta or an end
// of line) are index 0; runs past a row's end are dropped. Answers false, with a reason in
// `error`, when the stream ends before its end-of-bitmap mark or its last row.
bool DecodeBmpRle(std::span<const std::uint8_t> data, int width, int height, bool four_bit,
                  std::vector<std::uint8_t>& indices, std::string& error);

}  // namespace shrinkwell
