// The place the stamp takes in each format: each Stamp puts the text where its Find finds
// it again, the file still decoding as before; a file whose structure leaves no place is
// refused unchanged, and a file without a stamp gives none.
#include "image/stamp/stamp_places.h"

#include <gtest/gtest.h>
#include <png.h>

#include <functional>
#include <string>
#include <vector>

#include "fixture_formats.h"
#include "fixture_images.h"
#include "image/codec/heif_encoder.h"
#include "image/codec/image_encoder.h"
#include "image/stamp/output_stamp.h"
#include "image/stamp/stamp_source.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Stamp = bool (*)(Bytes&, std::string_view, std::string&);
using Find = std::optional<OutputStamp> (*)(StampSource&);

struct PlaceCase {
  const char* name;
  ImageFormat format;
  Stamp stamp;
  Find find;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

OutputStamp AStamp() {
  OutputStamp s;
  s.source_width = 4000;
  s.source_height = 3000;
  s.source_bytes = 123456;
  s.source_mtime_sec = 1'700'000'000;
  s.source_mtime_nsec = 123456789;
  s.choices.m_fScale = 0.5f;
  s.output_width = 2000;
  s.output_height = 1500;
  return s;
}

class StampPlacesTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(StampPlacesTest, FoundWhereItWasPutAndTheFileStillDecodes) {
  const PlaceCase& c = GetParam();
  if ((c.format == ImageFormat::kHeif) && !HeifEncoderAvailable(c.format)) GTEST_SKIP();
  const Image image = testing::MakePattern(35, 39);
  Bytes file;
  std::string error;
  ASSERT_TRUE(EncodeImage(image, c.format, file, error)) << error;
  {
    StampSource plain(file);
    EXPECT_FALSE(c.find(plain).has_value());  // nothing there yet
  }
  const Image before = testing::DecodeBytes(file, error);
  const OutputStamp stamp = AStamp();
  ASSERT_TRUE(c.stamp(file, FormatOutputStamp(stamp), error)) << error;
  StampSource source(file);
  const std::optional<OutputStamp> found = c.find(source);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, stamp);
  EXPECT_EQ(testing::MaxDifference(testing::DecodeBytes(file, error), before), 0) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, StampPlacesTest,
    ::testing::Values(
        PlaceCase{"Jpeg", ImageFormat::kJpeg, stamp_places::StampJpeg, stamp_places::FindJpeg},
        PlaceCase{"Png", ImageFormat::kPng, stamp_places::StampPng, stamp_places::FindPng},
        PlaceCase{"Bmp", ImageFormat::kBmp, stamp_places::StampBmp, stamp_places::FindBmp},
        PlaceCase{"Webp", ImageFormat::kWebp, stamp_places::StampWebp, stamp_places::FindWebp},
        PlaceCase{"Tiff", ImageFormat::kTiff, stamp_places::StampTiff, stamp_places::FindTiff},
        PlaceCase{"Heif", ImageFormat::kHeif, stamp_places::StampBmff, stamp_places::FindBmff}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

TEST(StampPlacesTest, NoPlaceInAFileOfAnotherStructure) {
  const Bytes garbage(64, 0x5A);
  const Stamp stamps[] = {stamp_places::StampJpeg, stamp_places::StampPng,
                          stamp_places::StampBmp,  stamp_places::StampWebp,
                          stamp_places::StampTiff, stamp_places::StampBmff};
  for (const Stamp stamp : stamps) {
    Bytes file = garbage;
    std::string error;
    EXPECT_FALSE(stamp(file, FormatOutputStamp(AStamp()), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(file, garbage);
  }
  const Find finds[] = {stamp_places::FindJpeg, stamp_places::FindPng,  stamp_places::FindBmp,
                        stamp_places::FindWebp, stamp_places::FindTiff, stamp_places::FindBmff};
  for (const Find find : finds) {
    StampSource source(garbage);
    EXPECT_FALSE(find(source).has_value());
  }
}

}  // namespace
}  // namespace shrinkwell
