// The EXIF orientation of a photo: every value read, in either byte order, and nonsense
// (a cut directory, a value out of range) read as no turn at all.
#include "image/exif_orientation.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixture_images.h"
#include "image/codec/image_decoder.h"

namespace shrinkwell {
namespace {

using testing::MakePattern;

TEST(ExifOrientation, ReadsEveryValueAndIgnoresNonsense) {
  for (int value = 1; value <= 8; ++value) {
    const auto jpeg = testing::WithExifOrientation(testing::JpegBytes(MakePattern(8, 6)), value);
    std::string error;
    auto decoder = OpenImageDecoder(jpeg, error);
    ASSERT_NE(decoder, nullptr) << error;
    EXPECT_EQ(static_cast<int>(decoder->Info().orientation), value);
    EXPECT_EQ(decoder->Info().UprightWidth(), value >= 5 ? 6 : 8);
  }
  const std::vector<std::uint8_t> big_endian = {'M',  'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01,
                                                0x12, 0,   3, 0,  0, 0, 1, 0, 6, 0, 0};
  EXPECT_EQ(ParseExifOrientation(big_endian), Orientation::kRotate90);
  const std::vector<std::uint8_t> truncated(big_endian.begin(), big_endian.begin() + 12);
  EXPECT_EQ(ParseExifOrientation(truncated), Orientation::kNormal);
  const std::vector<std::uint8_t> out_of_range = {'I',  'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12,
                                                  0x01, 3,   0,  1, 0, 0, 0, 9, 0, 0, 0};
  EXPECT_EQ(ParseExifOrientation(out_of_range), Orientation::kNormal);
}

}  // namespace
}  // namespace shrinkwell
