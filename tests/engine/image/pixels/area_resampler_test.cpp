#include "image/pixels/area_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

#include "fixture_images.h"

namespace shrinkwell {
namespace {

Image Resample(const Image& source, int width, int height) {
  AreaResampler resampler(width, height);
  resampler.Begin(source.width, source.height);
  for (int y = 0; y < source.height; ++y) resampler.PushRow(source.Row(y));
  return resampler.Take();
}

// The exact area average in double precision.
double ExactSample(const Image& src, int w, int h, int ox, int oy, int c) {
  const double fx = static_cast<double>(src.width) / w, fy = static_cast<double>(src.height) / h;
  const double x0 = ox * fx, x1 = (ox + 1) * fx, y0 = oy * fy, y1 = (oy + 1) * fy;
  double sum = 0;
  for (int y = static_cast<int>(y0); y < src.height && y < y1; ++y) {
    const double cy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
    for (int x = static_cast<int>(x0); x < src.width && x < x1; ++x) {
      const double cx = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
      sum += cx * cy * src.Row(y)[x * 4 + c];
    }
  }
  return sum / (fx * fy);
}

struct SizeCase {
  int sw, sh, dw, dh;
};

// Named by its sides, "41x35To20x17", in test names and messages alike.
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.sw << 'x' << c.sh << "To" << c.dw << 'x' << c.dh;
}

class AreaResamplerTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(AreaResamplerTest, MatchesExactAreaAverageWithinOneLevel) {
  const SizeCase c = GetParam();
  Image source(c.sw, c.sh);
  std::mt19937 random(c.sw * 131 + c.dh);
  for (auto& v : source.pixels) v = static_cast<std::uint8_t>(random() & 0xFF);
  const Image out = Resample(source, c.dw, c.dh);
  ASSERT_EQ(out.width, c.dw);
  ASSERT_EQ(out.height, c.dh);
  for (int y = 0; y < c.dh; ++y) {
    for (int x = 0; x < c.dw; ++x) {
      for (int ch = 0; ch < 4; ++ch) {
        const double exact = ExactSample(source, c.dw, c.dh, x, y, ch);
        ASSERT_LT(std::abs(out.Row(y)[x * 4 + ch] - exact), 1.0)
            << "at " << x << "," << y << " channel " << ch;
      }
    }
  }
}

TEST_P(AreaResamplerTest, KeepsAConstantImageConstant) {
  const SizeCase c = GetParam();
  const Image out = Resample(testing::MakeConstant(c.sw, c.sh, 7, 128, 255), c.dw, c.dh);
  for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
    ASSERT_EQ(out.pixels[i], 7);
    ASSERT_EQ(out.pixels[i + 1], 128);
    ASSERT_EQ(out.pixels[i + 2], 255);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, AreaResamplerTest,
                         ::testing::Values(SizeCase{35, 39, 35, 39},  // same size: a copy
                                           SizeCase{41, 35, 20, 17},  // about one half
                                           SizeCase{100, 7, 3, 2},    // large factors
                                           SizeCase{37, 41, 36, 40},  // barely smaller
                                           SizeCase{64, 48, 1, 1},    // down to one pixel
                                           SizeCase{1, 50, 1, 7},     // one column
                                           SizeCase{97, 89, 29, 31}),
                         ::testing::PrintToStringParamName());

TEST(AreaTaps, WeightsOfEveryOutputSumToOne) {
  for (auto [n, m] : {std::pair{7, 3}, {1000, 699}, {4032, 1008}, {13, 13}, {65535, 3}}) {
    const AxisTaps taps = MakeAreaTaps(n, m);
    for (int o = 0; o < m; ++o) {
      const auto begin = taps.weights.begin() + taps.offset[o];
      EXPECT_EQ(std::accumulate(begin, begin + taps.count[o], 0u), 1u << kWeightBits);
    }
    EXPECT_EQ(taps.first.front(), 0);
    EXPECT_EQ(taps.first.back() + taps.count.back(), n);
  }
}

TEST(AreaResamplerLimits, RefusesToEnlarge) {
  AreaResampler resampler(10, 10);
  EXPECT_THROW(resampler.Begin(9, 20), std::invalid_argument);
}

}  // namespace
}  // namespace shrinkwell
