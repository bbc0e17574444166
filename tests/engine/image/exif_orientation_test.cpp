// The EXIF orientation of a photo: every value read, in either byte order and of any integer
// type, and nonsense (a cut directory, a value out of range) read as no turn at all; a TIFF's
// own Orientation tag likewise.
#include "image/exif_orientation.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixture_formats.h"
#include "fixture_images.h"
#include "fixture_metadata.h"
#include "image/codec/image_decoder.h"

namespace shrinkwell {
namespace {

using testing::MakePattern;

bool Decode(const std::vector<std::uint8_t>& bytes, Image& out, std::string& error) {
  out = testing::DecodeBytes(bytes, error);
  return out.width > 0;
}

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
  // One entry of `type` holding `value` (4 bytes, little-endian) in a little-endian block.
  const auto entry = [](std::uint8_t type, std::uint32_t value) {
    std::vector<std::uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, type, 0, 1};
    tiff.resize(26, 0);
    for (int i = 0; i < 4; ++i) tiff[18 + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return tiff;
  };

  const struct {
    std::uint8_t type;
    std::uint32_t value;
    Orientation read;
  } kTypes[] = {{4, 6, Orientation::kRotate90},     {9, 8, Orientation::kRotate270},
                {1, 3, Orientation::kRotate180},    {8, 5, Orientation::kTranspose},
                {4, 0x10006, Orientation::kNormal}, {9, 0xFFFFFFFA, Orientation::kNormal},
                {5, 6, Orientation::kNormal},       {2, 6, Orientation::kNormal}};
  for (const auto& c : kTypes) {
    EXPECT_EQ(ParseExifOrientation(entry(c.type, c.value)), c.read)
        << "type " << int{c.type} << " value " << c.value;
  }
}

// A TIFF's own Orientation tag, of any integer type; a value no orientation has is ignored,
// as readers ignore it, rather than failing the photo.
TEST(ExifOrientation, TiffTagOfAnyIntegerTypeOutOfRangeIgnored) {
  const struct {
    int type, value;
    Orientation read;
  } kCases[] = {{4, 6, Orientation::kRotate90},
                {3, 8, Orientation::kRotate270},
                {4, 9, Orientation::kNormal},
                {3, 0, Orientation::kNormal}};
  for (const auto& c : kCases) {
    const auto tiff = testing::WithMetadata(
        testing::TiffBytes(MakePattern(8, 6), testing::TiffKind::kRgb8), 8, 6,
        {.orientation = c.value, .orientation_type = c.type, .thumbnail = false});
    std::string error;
    auto decoder = OpenImageDecoder(tiff, error);
    ASSERT_NE(decoder, nullptr) << error << " (type " << c.type << ", value " << c.value << ")";
    EXPECT_EQ(decoder->Info().orientation, c.read) << "type " << c.type << ", value " << c.value;
    Image decoded;
    EXPECT_TRUE(Decode(tiff, decoded, error)) << error;
  }
}

}  // namespace
}  // namespace shrinkwell
