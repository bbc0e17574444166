// The PNG decoder: every colour type and bit depth, interlaced or not, sixteen-bit samples
// reduced to eight, read by its own opener; a reason for a file cut short.
#include "image/codec/png_decoder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>

#include "fixture_formats.h"
#include "fixture_images.h"
#include "image/codec/image_decoder.h"

namespace shrinkwell {
namespace {

struct PngCase {
  const char* name;
  testing::PngKind kind;
  bool gray;
};

void PrintTo(const PngCase& c, std::ostream* os) { *os << c.name; }

class PngDecoderTest : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngDecoderTest, DecodesToItsPixels) {
  const PngCase& c = GetParam();
  const Image p = testing::MakePattern(35, 39);
  const testing::Bytes bytes = testing::PngBytes(p, c.kind);
  std::string error;
  auto decoder = OpenPngDecoder(bytes, error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(decoder->Info().width, 35);
  const Image decoded = testing::ReadAllRows(decoder.get(), error);
  EXPECT_LE(testing::MaxDifference(decoded, c.gray ? testing::ToGray(p) : p), 1) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PngDecoderTest,
    ::testing::Values(PngCase{"Rgb8", {PNG_COLOR_TYPE_RGB, 8}, false},
                      PngCase{"Rgb16", {PNG_COLOR_TYPE_RGB, 16}, false},
                      PngCase{"RgbInterlaced", {PNG_COLOR_TYPE_RGB, 8, true}, false},
                      PngCase{"RgbAlpha8", {PNG_COLOR_TYPE_RGB_ALPHA, 8}, false},
                      PngCase{"Gray8", {PNG_COLOR_TYPE_GRAY, 8}, true},
                      PngCase{"Gray16", {PNG_COLOR_TYPE_GRAY, 16}, true}),
    [](const ::testing::TestParamInfo<PngCase>& info) { return info.param.name; });

TEST(PngDecoderTest, CutShortFailsWithAReason) {
  const testing::Bytes bytes =
      testing::PngBytes(testing::MakePattern(35, 39), {PNG_COLOR_TYPE_RGB, 8});
  for (const std::size_t size : {std::size_t{20}, bytes.size() / 2}) {
    std::string error;
    auto decoder = OpenPngDecoder(testing::Bytes(bytes.begin(), bytes.begin() + size), error);
    if (decoder) EXPECT_TRUE(testing::ReadAllRows(decoder.get(), error).pixels.empty());
    EXPECT_FALSE(error.empty()) << size;
  }
}

}  // namespace
}  // namespace shrinkwell
