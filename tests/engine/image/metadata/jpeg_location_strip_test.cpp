// A JPEG without its location, every other byte of its picture kept: the GPS IFD, the XMP
// places and the IPTC places go, as exiftool (a reader we did not write) confirms; the
// camera information and the picture stay; a JPEG without a location comes back unchanged.
#include "image/metadata/jpeg_location_strip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_images.h"
#include "fixture_metadata.h"
#include "image/jpeg/jpeg_layout.h"
#include "image/jpeg/jpeg_markers.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The coded picture: the segments that are no application's or comment, and what follows
// the first scan's header.
Bytes Picture(const Bytes& jpeg) {
  Bytes picture;
  std::size_t scan = 0;
  for (const JpegSegment& s : JpegHeaderSegments(jpeg)) {
    if (!jpeg_marker::IsApplication(s.marker) && s.marker != jpeg_marker::kCom) {
      picture.insert(picture.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(s.begin),
                     jpeg.begin() + static_cast<std::ptrdiff_t>(s.end()));
    }
    scan = s.end();
  }
  picture.insert(picture.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(scan), jpeg.end());
  return picture;
}

TEST(StripJpegLocationTest, ThePlaceGoesEverythingElseStays) {
  const Bytes jpeg = testing::WithMetadata(testing::JpegBytes(testing::MakePattern(64, 48)), 64,
                                           48, testing::MetadataFixture{});
  Bytes stripped;
  bool had_location = false;
  std::string error;
  ASSERT_TRUE(StripJpegLocation(jpeg, stripped, had_location, error)) << error;
  EXPECT_TRUE(had_location);
  EXPECT_EQ(Picture(stripped), Picture(jpeg));
  const auto tags = testing::ExiftoolTagsOf(stripped);
  for (const auto& [tag, value] : tags) {
    EXPECT_EQ(tag.find("GPS"), std::string::npos) << tag;
    EXPECT_EQ(value.find(testing::kFixtureCity), std::string::npos) << tag;
  }
  EXPECT_NE(tags.at("IFD0:Make").find(testing::kFixtureMake), std::string::npos);
}

TEST(StripJpegLocationTest, AJpegWithoutALocationComesBackUnchanged) {
  const Bytes jpeg = testing::JpegBytes(testing::MakePattern(16, 16));
  Bytes stripped;
  bool had_location = true;
  std::string error;
  ASSERT_TRUE(StripJpegLocation(jpeg, stripped, had_location, error)) << error;
  EXPECT_FALSE(had_location);
  EXPECT_EQ(stripped, jpeg);
}

TEST(StripJpegLocationTest, AFileExivCannotReadFails) {
  Bytes stripped;
  bool had_location = false;
  std::string error;
  EXPECT_FALSE(StripJpegLocation(Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF, 'E'}, stripped,
                                 had_location, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace shrinkwell
