// The WebP encoder: lossy at the quality asked, libwebp's 75 for 0, and an encode that the
// stop abandons answers false.
#include "image/codec/webp_encoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/webp_decoder.h"

namespace shrinkwell {
namespace {

TEST(WebpEncoderTest, QualityShapesTheFileAndZeroIsTheDefault) {
  const Image scene = testing::MakeScene(96, 64);
  std::vector<std::uint8_t> q0, q75, q30, q95;
  std::string error;
  ASSERT_TRUE(EncodeWebp(scene, 0, q0, error)) << error;
  ASSERT_TRUE(EncodeWebp(scene, 75, q75, error)) << error;
  ASSERT_TRUE(EncodeWebp(scene, 30, q30, error)) << error;
  ASSERT_TRUE(EncodeWebp(scene, 95, q95, error)) << error;
  EXPECT_EQ(q0, q75);
  EXPECT_LT(q30.size(), q75.size());
  EXPECT_LT(q75.size(), q95.size());
  auto decoder = OpenWebpDecoder(q95, error);
  const Image decoded = testing::ReadAllRows(decoder.get(), error);
  EXPECT_LE(testing::MeanDifference(decoded, scene), 6.0) << error;
}

TEST(WebpEncoderTest, StopAbandonsTheEncode) {
  const Image scene = testing::MakeScene(256, 192);
  std::vector<std::uint8_t> out;
  std::string error;
  std::atomic<int> asked{0};
  EXPECT_FALSE(EncodeWebp(scene, 80, out, error, [&] {
    ++asked;
    return true;
  }));
  EXPECT_GT(asked.load(), 0);
  EXPECT_FALSE(error.empty());
  // Never asked to stop, it goes on whatever it is asked.
  error.clear();
  EXPECT_TRUE(EncodeWebp(scene, 80, out, error, [] { return false; })) << error;
}

}  // namespace
}  // namespace shrinkwell
