// The BMP decoder over every kind its fixtures make, by its own opener: exact pixels where
// the kind keeps them, and a reason for a header or pixel data cut short.
#include "image/codec/bmp_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "fixture_formats.h"
#include "fixture_images.h"
#include "image/codec/image_decoder.h"

namespace shrinkwell {
namespace {

using testing::BmpKind;

struct BmpCase {
  const char* name;
  BmpKind kind;
  int tolerance;
  bool quantised;  // a palette kind: the 3-3-2 palette's colours
};

void PrintTo(const BmpCase& c, std::ostream* os) { *os << c.name; }

class BmpDecoderTest : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BmpDecoderTest, DecodesToItsPixels) {
  const BmpCase& c = GetParam();
  const Image p = testing::MakePattern(35, 39);
  const testing::Bytes bytes = testing::BmpBytes(p, c.kind);
  std::string error;
  auto decoder = OpenBmpDecoder(bytes, error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(decoder->Info().width, 35);
  EXPECT_EQ(decoder->Info().height, 39);
  const Image decoded = testing::ReadAllRows(decoder.get(), error);
  const Image expected = c.kind == BmpKind::kPalette4Gray ? testing::ToGray(p)
                         : c.quantised                    ? testing::Quantise332(p)
                                                          : p;
  EXPECT_LE(testing::MaxDifference(decoded, expected), c.tolerance) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BmpDecoderTest,
    ::testing::Values(BmpCase{"Palette8", BmpKind::kPalette8, 0, true},
                      BmpCase{"Palette4Gray", BmpKind::kPalette4Gray, 15, false},
                      BmpCase{"Rgb24TopDown", BmpKind::kRgb24TopDown, 0, false},
                      BmpCase{"Bitfields565", BmpKind::kBitfields565, 8, false},
                      BmpCase{"Rgb32", BmpKind::kRgb32, 0, false},
                      BmpCase{"Rle8", BmpKind::kRle8, 0, true}),
    [](const ::testing::TestParamInfo<BmpCase>& info) { return info.param.name; });

TEST(BmpDecoderTest, CutShortFailsWithAReason) {
  const testing::Bytes bytes =
      testing::BmpBytes(testing::MakePattern(9, 7), BmpKind::kRgb24TopDown);
  std::string error;
  EXPECT_FALSE(OpenBmpDecoder(testing::Bytes(bytes.begin(), bytes.begin() + 20), error));
  EXPECT_FALSE(error.empty());
  const testing::Bytes short_rows(bytes.begin(), bytes.end() - 1);
  error.clear();
  auto decoder = OpenBmpDecoder(short_rows, error);
  EXPECT_TRUE(testing::ReadAllRows(decoder.get(), error).pixels.empty());
  EXPECT_EQ(error, "truncated BMP pixel data");
}

}  // namespace
}  // namespace shrinkwell
