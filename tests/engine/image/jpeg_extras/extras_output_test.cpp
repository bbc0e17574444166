// A shrunk JPEG given the parts of its photo it carries: nothing changes when none is
// carried; a gain map gets an MPF index that finds it right after the picture, the tail
// follows last; and a gain map cannot be appended to a file without its index.
#include "image/jpeg_extras/extras_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_images.h"
#include "fixture_phone_photos.h"
#include "image/jpeg_extras/mpf_index.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ExtrasOutputTest, NothingCarriedChangesNothing) {
  const Bytes jpeg = testing::JpegBytes(testing::MakePattern(32, 24));
  Bytes out = jpeg;
  std::string error;
  const CarriedExtras none;
  ASSERT_TRUE(FitExtrasHeader(out, none, error)) << error;
  ASSERT_TRUE(AppendExtras(out, none, {}, error)) << error;
  EXPECT_EQ(out, jpeg);
}

TEST(ExtrasOutputTest, TheGainMapFollowsThePictureAndItsIndexFindsIt) {
  const Bytes jpeg = testing::JpegBytes(testing::MakePattern(64, 48));
  CarriedExtras extras;
  extras.gain_map = testing::MakeGainMap(64, 48).jpeg;
  extras.primary_attribute = kMpfPrimary;
  extras.gain_map_attribute = 0;
  extras.tail = {'V', 'I', 'D', 'E', 'O'};
  Bytes out = jpeg;
  std::string error;
  ASSERT_TRUE(FitExtrasHeader(out, extras, error)) << error;
  const std::size_t picture_end = out.size();
  ASSERT_TRUE(AppendExtras(out, extras, {}, error)) << error;
  ASSERT_EQ(out.size(), picture_end + extras.gain_map.size() + extras.tail.size());
  EXPECT_TRUE(std::equal(extras.gain_map.begin(), extras.gain_map.end(),
                         out.begin() + static_cast<std::ptrdiff_t>(picture_end)));
  EXPECT_TRUE(std::equal(extras.tail.begin(), extras.tail.end(), out.end() - 5));
  const MpfIndex index = ReadMpfIndex(out);
  ASSERT_TRUE(index.valid);
  ASSERT_EQ(index.pictures.size(), 2u);
  EXPECT_EQ(index.pictures[0].attribute, kMpfPrimary);
  EXPECT_EQ(index.pictures[1].begin, picture_end);
  EXPECT_EQ(index.pictures[1].size, extras.gain_map.size());
  std::string decode_error;
  EXPECT_EQ(testing::DecodeBytes(out, decode_error).width, 64) << decode_error;
}

TEST(ExtrasOutputTest, AGainMapNeedsItsIndex) {
  Bytes out = testing::JpegBytes(testing::MakePattern(16, 16));
  const Bytes before = out;
  CarriedExtras extras;
  extras.gain_map = {0xFF, 0xD8, 0xFF, 0xD9};
  std::string error;
  EXPECT_FALSE(AppendExtras(out, extras, {}, error));  // FitExtrasHeader was not called
  EXPECT_EQ(error, "its multi-picture index was not found");
  EXPECT_EQ(out, before);
}

}  // namespace
}  // namespace shrinkwell
