// The WebP decoder: lossless files exactly, the first frame of an animation, the orientation
// and profile the extended format carries, and a reason for a file cut short.
#include "image/codec/webp_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "fixture_formats.h"
#include "fixture_images.h"
#include "image/codec/image_decoder.h"

namespace shrinkwell {
namespace {

TEST(WebpDecoderTest, LosslessAndTheFirstFrameOfAnAnimation) {
  const Image p = testing::MakePattern(35, 39);
  for (const testing::Bytes& bytes :
       {testing::WebpBytes(p), testing::AnimatedWebpBytes(p, testing::MakePattern(35, 39, 3))}) {
    std::string error;
    auto decoder = OpenWebpDecoder(bytes, error);
    ASSERT_TRUE(decoder) << error;
    EXPECT_EQ(testing::MaxDifference(testing::ReadAllRows(decoder.get(), error), p), 0) << error;
  }
}

TEST(WebpDecoderTest, ReadsOrientationAndProfile) {
  const testing::Bytes icc = testing::DisplayP3Profile();
  const testing::Bytes bytes = testing::WebpBytes(testing::MakePattern(8, 6), icc, 6);
  std::string error;
  auto decoder = OpenWebpDecoder(bytes, error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(decoder->Info().orientation, Orientation::kRotate90);
  EXPECT_EQ(decoder->Info().icc_profile, icc);
}

TEST(WebpDecoderTest, CutShortFailsWithAReason) {
  const testing::Bytes bytes = testing::WebpBytes(testing::MakePattern(35, 39));
  for (const std::size_t size : {std::size_t{12}, bytes.size() / 2}) {
    std::string error;
    auto decoder = OpenWebpDecoder(testing::Bytes(bytes.begin(), bytes.begin() + size), error);
    if (decoder) EXPECT_TRUE(testing::ReadAllRows(decoder.get(), error).pixels.empty());
    EXPECT_FALSE(error.empty()) << size;
  }
}

}  // namespace
}  // namespace shrinkwell
