// The colour side of SSIMULACRA2: an 8-bit sRGB image as linear-light planes, halved scale
// by scale in linear light (2×2 means), and each scale turned into the metric's positive XYB
// (the opsin absorbances' cube roots, X = (L − M)/2 and Y = (L + M)/2, then rescaled to about
// 0..1 with B taken as B − Y).
#pragma once

#include <array>

#include "image/image.h"
#include "image/ssimulacra2/gaussian_blur.h"

namespace shrinkwell {

// R, G, B, or X, Y, B.
using Planes3 = std::array<FloatPlane, 3>;

// The image's colours in linear light, 0 to 1.
Planes3 LinearPlanes(const Image& image);

// Each side halved, rounding up; the last column and row repeat where a side is odd.
Planes3 HalvedPlanes(const Planes3& linear);

// Linear light to positive XYB, into `xyb` (resized when it differs).
void ToPositiveXyb(const Planes3& linear, Planes3& xyb);

}  // namespace shrinkwell
