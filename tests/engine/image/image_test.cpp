// Decoded pixels and a header's facts: the image's layout, which orientations swap the
// sides, and the pixel limit every decoder refuses beyond.
#include "image/image.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace shrinkwell {
namespace {

TEST(ImageTest, RowsArePackedTopToBottom) {
  Image image(5, 3);
  EXPECT_EQ(image.Stride(), 5u * kBytesPerPixel);
  EXPECT_EQ(image.pixels.size(), 5u * 3u * kBytesPerPixel);
  EXPECT_EQ(image.Row(0), image.pixels.data());
  EXPECT_EQ(image.Row(2), image.pixels.data() + 2 * image.Stride());
  EXPECT_EQ(image.Row(2) + image.Stride(), image.pixels.data() + image.pixels.size());
  const Image& same = image;
  EXPECT_EQ(same.Row(1), image.Row(1));
  EXPECT_TRUE(Image().pixels.empty());
}

struct OrientationCase {
  const char* name;
  Orientation orientation;
  bool swaps;
};

void PrintTo(const OrientationCase& c, std::ostream* os) { *os << c.name; }

class OrientationSidesTest : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(OrientationSidesTest, UprightSidesSwapOnlyForTheQuarterTurns) {
  const OrientationCase& c = GetParam();
  EXPECT_EQ(SwapsSides(c.orientation), c.swaps);
  ImageInfo info;
  info.width = 400;
  info.height = 300;
  info.orientation = c.orientation;
  EXPECT_EQ(info.UprightWidth(), c.swaps ? 300 : 400);
  EXPECT_EQ(info.UprightHeight(), c.swaps ? 400 : 300);
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, OrientationSidesTest,
    ::testing::Values(OrientationCase{"Normal", Orientation::kNormal, false},
                      OrientationCase{"MirrorHorizontal", Orientation::kMirrorHorizontal, false},
                      OrientationCase{"Rotate180", Orientation::kRotate180, false},
                      OrientationCase{"MirrorVertical", Orientation::kMirrorVertical, false},
                      OrientationCase{"Transpose", Orientation::kTranspose, true},
                      OrientationCase{"Rotate90", Orientation::kRotate90, true},
                      OrientationCase{"Transverse", Orientation::kTransverse, true},
                      OrientationCase{"Rotate270", Orientation::kRotate270, true}),
    [](const ::testing::TestParamInfo<OrientationCase>& info) { return info.param.name; });

struct LimitCase {
  const char* name;
  std::int64_t width;
  std::int64_t height;
  bool within;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class PixelLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PixelLimitTest, RefusesEmptyAndOversizedImages) {
  EXPECT_EQ(WithinPixelLimit(GetParam().width, GetParam().height), GetParam().within);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, PixelLimitTest,
    ::testing::Values(LimitCase{"OnePixel", 1, 1, true}, LimitCase{"ZeroWidth", 0, 10, false},
                      LimitCase{"ZeroHeight", 10, 0, false},
                      LimitCase{"Negative", -10, -10, false},
                      LimitCase{"AtTheLimit", 20'000, 25'000, true},
                      LimitCase{"OnePixelOver", kMaxPixels + 1, 1, false},
                      LimitCase{"PanoramaWithin", 100'000, 5'000, true},
                      // Each side fits an int; their product does not.
                      LimitCase{"ProductOverflowsInt", 65'536, 65'536, false}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shrinkwell
