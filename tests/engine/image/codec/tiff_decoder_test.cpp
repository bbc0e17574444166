// The TIFF decoder: 8 and 16 bits, RGB, grey, palette and CMYK, strips and tiles, read by
// its own opener to exact pixels; a reason for a file cut short.
#include "image/codec/tiff_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "fixture_formats.h"
#include "fixture_images.h"
#include "image/codec/image_decoder.h"

namespace shrinkwell {
namespace {

using testing::TiffKind;

struct TiffCase {
  const char* name;
  TiffKind kind;
};

void PrintTo(const TiffCase& c, std::ostream* os) { *os << c.name; }

class TiffDecoderTest : public ::testing::TestWithParam<TiffCase> {};

TEST_P(TiffDecoderTest, DecodesToItsPixels) {
  const TiffKind kind = GetParam().kind;
  const Image p = testing::MakePattern(35, 39);
  const testing::Bytes bytes = testing::TiffBytes(p, kind);
  std::string error;
  auto decoder = OpenTiffDecoder(bytes, error);
  ASSERT_TRUE(decoder) << error;
  const Image expected = kind == TiffKind::kGray8 || kind == TiffKind::kGray16 ? testing::ToGray(p)
                         : kind == TiffKind::kPalette8 ? testing::Quantise332(p)
                                                       : p;
  EXPECT_EQ(testing::MaxDifference(testing::ReadAllRows(decoder.get(), error), expected), 0)
      << error;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TiffDecoderTest,
    ::testing::Values(TiffCase{"Rgb8", TiffKind::kRgb8}, TiffCase{"Rgb16", TiffKind::kRgb16},
                      TiffCase{"Gray8", TiffKind::kGray8}, TiffCase{"Gray16", TiffKind::kGray16},
                      TiffCase{"Palette8", TiffKind::kPalette8}, TiffCase{"Cmyk8", TiffKind::kCmyk8},
                      TiffCase{"Cmyk16", TiffKind::kCmyk16},
                      TiffCase{"Cmyk8Tiled", TiffKind::kCmyk8Tiled}),
    [](const ::testing::TestParamInfo<TiffCase>& info) { return info.param.name; });

TEST(TiffDecoderTest, CutShortFailsWithAReason) {
  const testing::Bytes bytes = testing::TiffBytes(testing::MakePattern(35, 39), TiffKind::kRgb8);
  for (const std::size_t size : {std::size_t{20}, bytes.size() / 2}) {
    std::string error;
    auto decoder = OpenTiffDecoder(testing::Bytes(bytes.begin(), bytes.begin() + size), error);
    if (decoder) EXPECT_TRUE(testing::ReadAllRows(decoder.get(), error).pixels.empty());
    EXPECT_FALSE(error.empty()) << size;
  }
}

}  // namespace
}  // namespace shrinkwell
