// The JPEG XL decoder: both forms a file may open with, a lossy file decoded close to what
// was encoded at its own sides, and a reason for a file cut short.
#include "image/codec/jxl_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/image_decoder.h"
#include "image/codec/jxl_encoder.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(LooksLikeJxlTest, CodestreamOrContainer) {
  EXPECT_TRUE(LooksLikeJxl(Bytes{0xFF, 0x0A, 0x00, 0x00}));
  EXPECT_TRUE(LooksLikeJxl(
      Bytes{0x00, 0x00, 0x00, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A, 0, 0}));
  EXPECT_FALSE(LooksLikeJxl(Bytes{0xFF, 0xD8, 0xFF, 0xE0}));  // JPEG
  EXPECT_FALSE(LooksLikeJxl(Bytes{0x00, 0x00, 0x00, 0x0C, 'J', 'X', 'L', ' '}));  // cut short
  EXPECT_FALSE(LooksLikeJxl(Bytes{0xFF}));
  EXPECT_FALSE(LooksLikeJxl(Bytes{}));
}

TEST(JxlDecoderTest, DecodesALossyFileAtItsOwnSides) {
  const Image scene = testing::MakeScene(41, 35);
  Bytes jxl;
  std::string error;
  ASSERT_TRUE(EncodeJxl(scene, 90, false, jxl, error)) << error;
  EXPECT_TRUE(LooksLikeJxl(jxl));
  auto decoder = OpenJxlDecoder(jxl, error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(decoder->Info().width, 41);
  EXPECT_EQ(decoder->Info().height, 35);
  EXPECT_LE(testing::MeanDifference(testing::ReadAllRows(decoder.get(), error), scene), 6.0)
      << error;
  for (const std::size_t size : {std::size_t{2}, jxl.size() / 2}) {
    error.clear();
    const Bytes cut_bytes(jxl.begin(), jxl.begin() + size);  // the decoder reads it in place
    auto cut = OpenJxlDecoder(cut_bytes, error);
    if (cut) EXPECT_TRUE(testing::ReadAllRows(cut.get(), error).pixels.empty());
    EXPECT_FALSE(error.empty()) << size;
  }
}

}  // namespace
}  // namespace shrinkwell
