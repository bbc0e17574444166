// The exact area average of exact_average.h: every source pixel spread over the output
// pixels it covers, a row at a time.
#include "exact_average.h"

#include <algorithm>
#include <cmath>

namespace shrinkwell::bench {

std::vector<double> ExactAverage(const Image& src, int w, int h) {
  std::vector<double> out(static_cast<size_t>(w) * h * 3, 0.0);
  const double fx = static_cast<double>(src.width) / w, fy = static_cast<double>(src.height) / h;
  std::vector<double> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < src.height; ++y) {
    std::fill(row.begin(), row.end(), 0.0);
    const unsigned char* p = src.Row(y);
    for (int x = 0; x < src.width; ++x) {
      // Source pixel x spans [x, x+1) and meets output columns [x/fx, (x+1)/fx).
      const double a = x / fx, b = (x + 1) / fx;
      for (int o = static_cast<int>(a); o < w && o < b; ++o) {
        const double cover = std::min<double>(o + 1, b) - std::max<double>(o, a);
        for (int c = 0; c < 3; ++c) row[o * 3 + c] += cover * p[x * 4 + c];
      }
    }
    const double a = y / fy, b = (y + 1) / fy;
    for (int o = static_cast<int>(a); o < h && o < b; ++o) {
      const double cover = std::min<double>(o + 1, b) - std::max<double>(o, a);
      double* dst = out.data() + static_cast<size_t>(o) * w * 3;
      for (size_t i = 0; i < row.size(); ++i) dst[i] += cover * row[i];
    }
  }
  return out;
}

Image RoundedImage(const std::vector<double>& exact, int w, int h) {
  Image rounded(w, h);
  for (size_t i = 0, j = 0; i < exact.size(); i += 3, j += 4) {
    for (int c = 0; c < 3; ++c)
      rounded.pixels[j + c] = static_cast<unsigned char>(std::lround(exact[i + c]));
    rounded.pixels[j + 3] = 255;
  }
  return rounded;
}

}  // namespace shrinkwell::bench
