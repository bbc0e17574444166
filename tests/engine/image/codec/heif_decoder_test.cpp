// The HEIF and AVIF decoder: the primary image at its own sides, close to what was
// encoded, and a reason for data libheif cannot read.
#include "image/codec/heif_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/heif_encoder.h"
#include "image/codec/image_decoder.h"

namespace shrinkwell {
namespace {

struct HeifCase {
  const char* name;
  ImageFormat format;
};

void PrintTo(const HeifCase& c, std::ostream* os) { *os << c.name; }

class HeifDecoderTest : public ::testing::TestWithParam<HeifCase> {};

TEST_P(HeifDecoderTest, PrimaryImageAtItsOwnSides) {
  if (!HeifEncoderAvailable(GetParam().format)) GTEST_SKIP() << "no encoder";
  // Odd sides: the codec pads them to whole blocks, the decoder must not.
  const Image p = testing::MakePattern(41, 35);
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(EncodeHeif(p, GetParam().format, 95, bytes, error)) << error;
  auto decoder = OpenHeifDecoder(bytes, error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(decoder->Info().width, 41);
  EXPECT_EQ(decoder->Info().height, 35);
  const Image decoded = testing::ReadAllRows(decoder.get(), error);
  EXPECT_LE(testing::MeanDifference(decoded, p), 4.0) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, HeifDecoderTest,
    ::testing::Values(HeifCase{"Heif", ImageFormat::kHeif}, HeifCase{"Avif", ImageFormat::kAvif}),
    [](const ::testing::TestParamInfo<HeifCase>& info) { return info.param.name; });

TEST(HeifDecoderTest, UnreadableDataFailsWithAReason) {
  if (!HeifEncoderAvailable(ImageFormat::kHeif)) GTEST_SKIP() << "no encoder";
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(EncodeHeif(testing::MakePattern(16, 16), ImageFormat::kHeif, 50, bytes, error));
  for (const std::size_t size : {std::size_t{24}, bytes.size() / 2}) {
    error.clear();
    auto decoder = OpenHeifDecoder(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + size),
                                   error);
    if (decoder) EXPECT_TRUE(testing::ReadAllRows(decoder.get(), error).pixels.empty());
    EXPECT_FALSE(error.empty()) << size;
  }
}

}  // namespace
}  // namespace shrinkwell
