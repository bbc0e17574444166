// A generated photograph: what the JPEG encoder's tests compress.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "fixture_images.h"

namespace shrinkwell::testing {
namespace {

std::uint8_t Clamp8(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

}  // namespace

Image MakeScene(int width, int height, int seed) {
  Image image(width, height);
  std::mt19937 noise(static_cast<std::uint32_t>(seed));  // raw output: the same everywhere
  const double cx = width * 0.62, cy = height * 0.45, radius = std::min(width, height) * 0.22;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = image.Row(y);
    const double v = height > 1 ? static_cast<double>(y) / (height - 1) : 0.0;
    for (int x = 0; x < width; ++x) {
      const double grain = static_cast<double>(noise() % 13) - 6.0;
      double r, g, b;
      if (v < 0.55) {  // sky: a smooth gradient
        r = 90 + 110 * v, g = 140 + 80 * v, b = 230 - 30 * v;
      } else {  // ground: textured, darker towards the bottom
        r = 110 - 40 * v + grain, g = 150 - 60 * v + grain, b = 60 + grain * 0.5;
      }
      if (std::hypot(x - cx, y - cy) < radius) r = 235, g = 70, b = 40;  // a sharp red disc
      if (x % 29 == 3) r = g = b = 20;                                   // thin dark posts
      row[4 * x] = Clamp8(r), row[4 * x + 1] = Clamp8(g), row[4 * x + 2] = Clamp8(b);
      row[4 * x + 3] = 255;
    }
  }
  return image;
}

}  // namespace shrinkwell::testing
