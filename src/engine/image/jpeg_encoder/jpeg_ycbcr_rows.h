// JFIF's RGB to YCbCr conversion of image rows, in single precision, level-shifted (every
// sample centred on 0: Y - 128, Cb - 128, Cr - 128).
#pragma once

#include "image/image.h"

namespace shrinkwell {

// Converts image row `y` (the last row for rows below the image) into the planes given
// (null planes are left out), `stride` samples each: the image's width, then its last pixel
// repeated. `stride` is at least the image's width.
void ConvertRowToYcbcr(const Image& image, int y, int stride, float* luma, float* cb, float* cr);

}  // namespace shrinkwell
