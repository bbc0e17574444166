// The exact area average that the benchmark probes take as the ideal reduction: each output
// pixel is the coverage-weighted mean of the source pixels, in double precision.
#pragma once

#include <vector>

#include "image/image.h"

namespace shrinkwell::bench {

// R, G, B of each output pixel, rows packed, width `w` and height `h`.
std::vector<double> ExactAverage(const Image& source, int w, int h);

// The same rounded to 8 bits a channel.
Image RoundedImage(const std::vector<double>& exact, int w, int h);

}  // namespace shrinkwell::bench
