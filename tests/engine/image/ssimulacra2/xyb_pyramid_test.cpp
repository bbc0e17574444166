// The colour side of SSIMULACRA2: sRGB to linear light, halved in linear light with sides
// rounded up, and positive XYB, where a grey has no X and black and white span the scale.
#include "image/ssimulacra2/xyb_pyramid.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fixture_images.h"

namespace shrinkwell {
namespace {

TEST(XybPyramidTest, LinearLightOfTheSrgbCurve) {
  const Image image = testing::MakeConstant(3, 2, 255, 0, 188);
  const Planes3 linear = LinearPlanes(image);
  ASSERT_EQ(linear[0].width, 3);
  ASSERT_EQ(linear[0].height, 2);
  EXPECT_NEAR(linear[0].Row(1)[2], 1.0f, 1e-5);
  EXPECT_NEAR(linear[1].Row(0)[0], 0.0f, 1e-6);
  // sRGB 188: ((188/255 + 0.055) / 1.055)^2.4.
  EXPECT_NEAR(linear[2].Row(0)[1], std::pow((188 / 255.0 + 0.055) / 1.055, 2.4), 1e-4);
}

TEST(XybPyramidTest, HalvingRoundsUpAndKeepsTheMean) {
  Image image = testing::MakePattern(5, 3);
  const Planes3 linear = LinearPlanes(image);
  const Planes3 half = HalvedPlanes(linear);
  ASSERT_EQ(half[0].width, 3);
  ASSERT_EQ(half[0].height, 2);
  for (int c = 0; c < 3; ++c) {
    // A 2×2 mean in linear light; the last column and row repeat where a side is odd.
    const auto at = [&](int x, int y) { return linear[c].Row(std::min(y, 2))[std::min(x, 4)]; };
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        const float mean =
            (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4;
        EXPECT_NEAR(half[c].Row(y)[x], mean, 1e-6) << c << " " << x << "," << y;
      }
    }
  }
}

TEST(XybPyramidTest, GreyHasNoColourAndBrightnessOrders) {
  Planes3 xyb;
  const Planes3 grey = LinearPlanes(testing::MakeConstant(2, 2, 128, 128, 128));
  ToPositiveXyb(grey, xyb);
  ASSERT_EQ(xyb[0].width, 2);
  const Planes3 white = LinearPlanes(testing::MakeConstant(2, 2, 255, 255, 255));
  Planes3 white_xyb;
  ToPositiveXyb(white, white_xyb);
  const Planes3 black = LinearPlanes(testing::MakeConstant(2, 2, 0, 0, 0));
  Planes3 black_xyb;
  ToPositiveXyb(black, black_xyb);
  // Greys share X (no red-green difference) whatever their brightness; Y orders them.
  EXPECT_NEAR(xyb[0].Row(0)[0], white_xyb[0].Row(0)[0], 1e-4);
  EXPECT_NEAR(xyb[0].Row(0)[0], black_xyb[0].Row(0)[0], 1e-4);
  EXPECT_LT(black_xyb[1].Row(0)[0], xyb[1].Row(0)[0]);
  EXPECT_LT(xyb[1].Row(0)[0], white_xyb[1].Row(0)[0]);
  for (const Planes3* p : {&xyb, &white_xyb, &black_xyb}) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_GE((*p)[c].Row(1)[1], -0.01f) << c;  // positive
      EXPECT_LE((*p)[c].Row(1)[1], 1.5f) << c;
    }
  }
}

}  // namespace
}  // namespace shrinkwell
