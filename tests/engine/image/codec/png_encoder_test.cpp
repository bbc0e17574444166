// The PNG encoder: 8-bit RGB without alpha, read back exactly, by libpng too.
#include "image/codec/png_encoder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/png_decoder.h"

namespace shrinkwell {
namespace {

TEST(PngEncoderTest, EightBitRgbReadBackExactly) {
  const Image p = testing::MakePattern(35, 39);
  std::vector<std::uint8_t> out;
  std::string error;
  ASSERT_TRUE(EncodePng(p, out, error)) << error;
  ASSERT_GT(out.size(), 33u);
  // IHDR: bit depth 8, colour type 2 (RGB, no alpha).
  EXPECT_EQ(out[24], 8);
  EXPECT_EQ(out[25], PNG_COLOR_TYPE_RGB);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, out.data(), out.size()));
  EXPECT_EQ(image.width, 35u);
  EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u);
  png_image_free(&image);
  auto decoder = OpenPngDecoder(out, error);
  EXPECT_EQ(testing::MaxDifference(testing::ReadAllRows(decoder.get(), error), p), 0) << error;
}

}  // namespace
}  // namespace shrinkwell
