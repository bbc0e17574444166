// Our rounding of the coefficients inside libjpeg's own compression pipeline, which keeps
// its SIMD colour conversion, downsampling and DCT. libjpeg's quantiser is given steps of 1,
// so its forward DCT hands on whole coefficients; a wrapper around it turns each block row
// into our levels under the file's own tables (jpeg_rounding.h) before libjpeg stores them.
// The wrapper runs inside libjpeg's frames: it calls nothing that can fail and holds nothing
// to release, so a longjmp out of libjpeg passes it safely.
#pragma once

#include <array>
#include <cstdio>  // jpeglib.h needs FILE and size_t

#include <jpeglib.h>
// After jpeglib.h: the module interfaces.
#include <jpegint.h>

#include "image/jpeg_encoder/jpeg_rounding.h"

namespace shrinkwell {

// The quantiser steps to give libjpeg until UseOurRounding.
inline constexpr std::array<unsigned int, 64> kUnitSteps = [] {
  std::array<unsigned int, 64> steps{};
  steps.fill(1);
  return steps;
}();

struct LibjpegRounding {
  decltype(jpeg_forward_dct::forward_DCT) dct;  // libjpeg's own
  DeadZones zones;
  float steps[2][64];
  float reciprocal[2][64];
};

// Call after jpeg_start_compress, which has set libjpeg's quantiser up with kUnitSteps. The
// file's own tables (natural order; luma, chroma) replace them now: libjpeg reads them again
// only to write them with the frame header, after its first pass, and every file here makes
// more than one pass, since it optimises its Huffman tables. `rounding` must outlive the
// compression; its zones are set by the caller.
void UseOurRounding(j_compress_ptr cinfo, const unsigned int tables[2][64],
                    LibjpegRounding* rounding);

}  // namespace shrinkwell
