// The encoder's 8×8 forward DCT in JPEG's scaling: the DC term is 8 times the mean, and every
// coefficient is what the textbook transform (ITU T.81, A.3.3) gives.
#include "image/jpeg_encoder/jpeg_forward_dct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace shrinkwell {
namespace {

// F(u,v) = 1/4 C(u) C(v) Σ f(x,y) cos((2x+1)uπ/16) cos((2y+1)vπ/16), natural order [v*8+u].
void TextbookDct(const float* samples, int stride, double out[64]) {
  for (int v = 0; v < 8; ++v) {
    for (int u = 0; u < 8; ++u) {
      double sum = 0.0;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          sum += samples[y * stride + x] * std::cos((2 * x + 1) * u * std::numbers::pi / 16) *
                 std::cos((2 * y + 1) * v * std::numbers::pi / 16);
        }
      }
      const double cu = u == 0 ? std::numbers::sqrt2 / 2 : 1.0;
      const double cv = v == 0 ? std::numbers::sqrt2 / 2 : 1.0;
      out[v * 8 + u] = 0.25 * cu * cv * sum;
    }
  }
}

TEST(ForwardDctTest, ConstantBlockHasOnlyItsDc) {
  std::vector<float> block(64, 37.0f);
  float coefficients[64];
  ForwardDct8x8(block.data(), 8, coefficients);
  EXPECT_NEAR(coefficients[0], 8 * 37.0f, 1e-3);
  for (int k = 1; k < 64; ++k) EXPECT_NEAR(coefficients[k], 0.0f, 1e-3) << k;
}

TEST(ForwardDctTest, MatchesTheTextbookTransformWithinAStride) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> sample(-128.0f, 127.0f);
  // The block lies inside a wider plane: rows are `stride` floats apart.
  constexpr int kStride = 13;
  std::vector<float> plane(8 * kStride, 1000.0f);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) plane[y * kStride + x + 2] = sample(random);
  }
  float coefficients[64];
  ForwardDct8x8(plane.data() + 2, kStride, coefficients);
  double expected[64];
  TextbookDct(plane.data() + 2, kStride, expected);
  for (int k = 0; k < 64; ++k) EXPECT_NEAR(coefficients[k], expected[k], 0.02) << k;
}

}  // namespace
}  // namespace shrinkwell
