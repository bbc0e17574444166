// A file's whole picture, upright and at full size, for a look at it: the orientation its
// EXIF names is applied, and a file that does not decode whole fails with a reason.
#include "image/upright_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/pixels/orientation.h"

namespace shrinkwell {
namespace {

TEST(DecodeUprightPictureTest, TurnedAsItsExifSaysAtFullSize) {
  const Image stored = testing::MakePattern(40, 24);
  const std::vector<std::uint8_t> png = testing::PngBytes(stored, {2, 8});
  Image upright;
  std::string error;
  ASSERT_TRUE(DecodeUprightPicture(png, upright, error)) << error;
  EXPECT_EQ(testing::MaxDifference(upright, stored), 0);

  const std::vector<std::uint8_t> jpeg = testing::JpegBytes(stored);
  const Image decoded = testing::DecodeBytes(jpeg, error);
  ASSERT_TRUE(DecodeUprightPicture(testing::WithExifOrientation(jpeg, 6), upright, error)) << error;
  ASSERT_EQ(upright.width, 24);  // a quarter turn: the sides swap
  ASSERT_EQ(upright.height, 40);
  // Clockwise: the stored bottom-left pixel comes to the top-left.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(upright.Row(0)[c], decoded.Row(23)[c]) << c;
}

TEST(DecodeUprightPictureTest, AFileThatDoesNotDecodeWholeFails) {
  const std::vector<std::uint8_t> png = testing::PngBytes(testing::MakePattern(40, 24), {2, 8});
  Image picture;
  std::string error;
  EXPECT_FALSE(DecodeUprightPicture(std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2),
                                    picture, error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(DecodeUprightPicture(std::vector<std::uint8_t>{1, 2, 3}, picture, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace shrinkwell
