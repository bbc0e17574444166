// The GIF decoder: the first frame of an animation, interlaced or not, placed on its
// logical screen, and a reason for a file cut short.
#include "image/codec/gif_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "fixture_formats.h"
#include "fixture_images.h"
#include "image/codec/image_decoder.h"

namespace shrinkwell {
namespace {

TEST(GifDecoderTest, FirstFrameInterlacedOrNot) {
  const Image p = testing::MakePattern(35, 39);
  for (const bool interlaced : {false, true}) {
    const testing::Bytes bytes = testing::GifBytes(p, interlaced);
    std::string error;
    auto decoder = OpenGifDecoder(bytes, error);
    ASSERT_TRUE(decoder) << error;
    EXPECT_EQ(testing::MaxDifference(testing::ReadAllRows(decoder.get(), error),
                                     testing::Quantise332(p)),
              0)
        << interlaced << " " << error;
  }
}

TEST(GifDecoderTest, TheScreenSetsTheSides) {
  const testing::Bytes bytes = testing::GifBytes(testing::MakePattern(11, 9), false, 5, 3, 20, 15);
  std::string error;
  auto decoder = OpenGifDecoder(bytes, error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(decoder->Info().width, 20);
  EXPECT_EQ(decoder->Info().height, 15);
}

TEST(GifDecoderTest, CutShortFailsWithAReason) {
  const testing::Bytes bytes = testing::GifBytes(testing::MakePattern(35, 39), false);
  std::string error;
  auto decoder = OpenGifDecoder(testing::Bytes(bytes.begin(), bytes.begin() + 8), error);
  if (decoder) EXPECT_TRUE(testing::ReadAllRows(decoder.get(), error).pixels.empty());
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace shrinkwell
