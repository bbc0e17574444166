// A stereo pair's other eye made to go with the shrunk first picture: the first picture's
// stored sides exactly (not its own sides at a scale), the first's turn, its own MPF segment
// kept and, when asked, its EXIF made true of it; the first picture's MP attribute fields
// read from a little-endian index and written again the same.
#include "image/jpeg_extras/stereo_eye.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "fixture_metadata.h"
#include "fixture_stereo.h"
#include "image/jpeg_extras/following_picture.h"
#include "image/jpeg_extras/mpf_index.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The second picture of the fixture, as it stands in the file.
Bytes SecondPicture(const Bytes& file) {
  const MpfIndex index = ReadMpfIndex(file);
  if (!index.valid || index.pictures.size() != 2) return {};
  const MpfPicture& eye = index.pictures[1];
  return {file.begin() + static_cast<std::ptrdiff_t>(eye.begin),
          file.begin() + static_cast<std::ptrdiff_t>(eye.begin + eye.size)};
}

// The eye reduced by `fit` and encoded as a plain run encodes it.
bool MakeEye(const Bytes& eye, const EyeFit& fit, Bytes& out, std::string& error) {
  ReducedEye reduced;
  return ReduceOtherEye(eye, fit, reduced, error) &&
         EncodeOtherEye(reduced, EncodeSettings{}, out, error);
}

bool Holds(const Bytes& bytes, const Bytes& part) {
  return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

struct EyeCase {
  const char* name;
  int width, height;  // stored
  Orientation orientation;
  int upright_width, upright_height;
};

void PrintTo(const EyeCase& c, std::ostream* os) { *os << c.name; }

class OtherEyeTest : public ::testing::TestWithParam<EyeCase> {};

TEST_P(OtherEyeTest, TakesTheFirstPicturesSidesAndTurn) {
  const EyeCase& c = GetParam();
  const Bytes eye = SecondPicture(testing::MakeStereoPhoto(800, 600).file);
  ASSERT_FALSE(eye.empty());
  EyeFit fit;
  fit.width = c.width;
  fit.height = c.height;
  fit.orientation = c.orientation;
  Bytes out;
  std::string error;
  ASSERT_TRUE(MakeEye(eye, fit, out, error)) << error;
  const Image decoded = testing::DecodeBytes(out, error);
  EXPECT_EQ(decoded.width, c.upright_width) << error;
  EXPECT_EQ(decoded.height, c.upright_height);
  EXPECT_EQ(testing::EyeOf(decoded), 1);  // the right eye still
  // Its own attribute IFD goes with it (MPIndividualNum 2 of the pair).
  EXPECT_EQ(testing::ExiftoolTagsOf(out).at("MPF0:MPIndividualNum"), "2");
}

INSTANTIATE_TEST_SUITE_P(
    Fits, OtherEyeTest,
    ::testing::Values(EyeCase{"Half", 400, 300, Orientation::kNormal, 400, 300},
                      // Sides the first picture's plan gave, not 800 × 600 at a scale.
                      EyeCase{"OddSides", 333, 251, Orientation::kNormal, 333, 251},
                      EyeCase{"TurnedLikeTheFirst", 400, 300, Orientation::kRotate90, 300, 400}),
    [](const ::testing::TestParamInfo<EyeCase>& info) { return info.param.name; });

// Kept, the eye's EXIF is made true of it: upright, as the picture now is.
TEST(OtherEyeTest, ItsMetadataIsFittedWhenKept) {
  const testing::StereoPhoto pair = testing::MakeStereoPhoto(800, 600);
  testing::MetadataFixture camera;
  camera.orientation = 6;
  const Bytes file =
      testing::StereoMpo(pair.left, testing::WithMetadata(pair.right, 800, 600, camera));
  EyeFit fit{.width = 400, .height = 300, .orientation = Orientation::kRotate90};
  fit.keep_metadata = true;
  Bytes out;
  std::string error;
  ASSERT_TRUE(MakeEye(SecondPicture(file), fit, out, error)) << error;
  const auto kept = testing::MetadataOf(out);
  EXPECT_EQ(kept.at("Exif.Image.Orientation"), "1");
  EXPECT_EQ(kept.at("Exif.Photo.PixelXDimension"), "300");  // upright, as it now is
  EXPECT_EQ(kept.count("Exif.Image.Make"), 1u);
  EXPECT_EQ(testing::ExiftoolTagsOf(out).at("MPF0:MPIndividualNum"), "2");
}

TEST(OtherEyeTest, AnUnreadableEyeFailsWithAReason) {
  const Bytes eye = SecondPicture(testing::MakeStereoPhoto(800, 600).file);
  for (const Bytes& bad : {Bytes{1, 2, 3, 4}, Bytes(eye.begin(), eye.begin() + 60)}) {
    Bytes out;
    std::string error;
    EXPECT_FALSE(MakeEye(bad, EyeFit{.width = 400, .height = 300}, out, error));
    EXPECT_FALSE(error.empty());
  }
}

// The sides given win over the scale; without them the picture's own sides at the scale.
TEST(FollowingPictureTest, GivenSidesWinOverTheScale) {
  const Bytes jpeg = testing::JpegBytes(testing::MakePattern(800, 600));
  for (const auto& [fit, width, height] :
       {std::tuple{FollowingFit{.scale = 0.5}, 400, 300},
        std::tuple{FollowingFit{.scale = 0.5, .width = 401, .height = 299}, 401, 299}}) {
    Image reduced;
    std::string error;
    ASSERT_TRUE(ReduceFollowingPicture(jpeg, fit, reduced, error)) << error;
    EXPECT_EQ(reduced.width, width);
    EXPECT_EQ(reduced.height, height);
  }
}

// The index's attribute IFD is read from the camera's little-endian TIFF into big-endian
// values, and an index written with those fields reads back the same.
TEST(StereoIndexTest, ThePrimarysAttributesSurviveAWrittenIndex) {
  const MpfIndex read = ReadMpfIndex(testing::MakeStereoPhoto(64, 48).file);
  ASSERT_TRUE(read.valid);
  ASSERT_EQ(read.pictures.size(), 2u);
  EXPECT_EQ(read.pictures[0].attribute, testing::kStereoFirstAttribute);
  EXPECT_EQ(read.pictures[1].attribute & kMpfTypeMask, kMpfDisparity);
  const auto baseline =
      std::find_if(read.primary_fields.begin(), read.primary_fields.end(),
                   [](const MpfField& f) { return f.tag == testing::kStereoBaselineTag; });
  ASSERT_NE(baseline, read.primary_fields.end());
  EXPECT_EQ(baseline->value, (Bytes{0, 0, 0, testing::kStereoBaselineMm, 0, 0, 0, 1}));
  EXPECT_EQ(read.primary_fields.size(), 5u);

  Bytes out = testing::JpegBytes(testing::MakePattern(32, 24));
  const Bytes segment =
      MakeMpfSegment({read.pictures[0].attribute, read.pictures[1].attribute}, read.primary_fields);
  out.insert(out.begin() + 2, segment.begin(), segment.end());
  const Bytes second = testing::JpegBytes(testing::MakePattern(32, 24));
  ASSERT_TRUE(PatchMpfIndex(out, {second.size()}));
  out.insert(out.end(), second.begin(), second.end());
  const MpfIndex written = ReadMpfIndex(out);
  ASSERT_TRUE(written.valid);
  EXPECT_EQ(written.primary_fields, read.primary_fields);
  EXPECT_EQ(written.pictures[1].size, second.size());
  EXPECT_EQ(testing::ExiftoolTagsOf(out).at("MPF0:BaselineLength"), "77");
  EXPECT_TRUE(Holds(out, second));
}

}  // namespace
}  // namespace shrinkwell
