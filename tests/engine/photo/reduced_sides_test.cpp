// The sizes people ask for instead of a scale (a long side, a box): exact sides, measured
// upright, and the marker's part in passing up-to-date photos by. The file-size limit is in
// size_limit_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "fixture_images.h"
#include "image/codec/image_decoder.h"
#include "image/codec/image_encoder.h"
#include "image/stamp/output_stamp.h"
#include "photo/reduced_sides.h"
#include "photo/shrink_photo.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct SidesCase {
  const char* name;
  int long_side, fit_width, fit_height;
  int width, height;  // upright
  int new_width, new_height;
  bool fits_already;
};

class AskedSides : public ::testing::TestWithParam<SidesCase> {};

TEST_P(AskedSides, AreTheLargestThatFitWithTheAspectKept) {
  const SidesCase& c = GetParam();
  ShrinkSettings settings;
  settings.m_nLongSide = c.long_side;
  settings.m_nFitWidth = c.fit_width;
  settings.m_nFitHeight = c.fit_height;
  const ReducedSides sides = PlanReducedSides(settings, c.width, c.height);
  EXPECT_EQ(sides.fits_already, c.fits_already);
  EXPECT_EQ(sides.width, c.new_width);
  EXPECT_EQ(sides.height, c.new_height);
}

void PrintTo(const SidesCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Sides, AskedSides,
    ::testing::Values(SidesCase{"LongLandscape", 1920, 0, 0, 6000, 4000, 1920, 1280, false},
                      SidesCase{"LongPortrait", 1920, 0, 0, 4000, 6000, 1280, 1920, false},
                      SidesCase{"LongSquare", 1920, 0, 0, 2500, 2500, 1920, 1920, false},
                      SidesCase{"LongRounds", 1000, 0, 0, 3001, 2000, 1000, 666, false},
                      SidesCase{"LongAlreadySmall", 1920, 0, 0, 1920, 1080, 1920, 1080, true},
                      SidesCase{"LongThinStaysOnePixel", 100, 0, 0, 5000, 20, 100, 1, false},
                      SidesCase{"FitWide", 0, 1920, 1080, 6000, 4000, 1620, 1080, false},
                      SidesCase{"FitPortrait", 0, 1920, 1080, 4000, 6000, 720, 1080, false},
                      SidesCase{"FitPanorama", 0, 1920, 1080, 12000, 3000, 1920, 480, false},
                      SidesCase{"FitOneSideOver", 0, 1920, 1080, 1900, 1200, 1710, 1080, false},
                      SidesCase{"FitInside", 0, 1920, 1080, 1920, 1080, 1920, 1080, true}),
    [](const auto& info) { return std::string(info.param.name); });

ShrinkSettings SettingsFor(const std::string& folder) {
  ShrinkSettings settings;
  settings.m_strFolder = folder;
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 1000;
  return settings;
}

// The long side is the one shown: a photo stored on its side is measured upright.
TEST(AskedSidesOfAPhoto, AreMeasuredUprightAndDecideWhatIsHandled) {
  testing::TempDir dir;
  const std::string turned = dir / "turned.jpg";
  testing::WriteBytes(turned, testing::WithExifOrientation(testing::JpegBytes(testing::MakePattern(1200, 800)), 6));
  const std::string small = dir / "small.jpg";
  testing::WriteBytes(small, testing::JpegBytes(testing::MakePattern(500, 400)));
  ShrinkSettings settings = SettingsFor(dir.path().string());
  settings.m_nLongSide = 600;
  settings.m_nSideThreshold = 0;  // handled when larger than what is asked
  WrittenFiles written;
  const PhotoOutcome outcome = ShrinkPhoto(LocatePhoto(turned), settings, written);
  ASSERT_EQ(outcome.status, PhotoStatus::kDone) << outcome.detail;
  EXPECT_EQ(outcome.width, 800);
  EXPECT_EQ(outcome.new_width, 400);
  EXPECT_EQ(outcome.new_height, 600);
  const Image written_image = testing::DecodeFile(outcome.output_path);
  EXPECT_EQ(written_image.width, 400);
  EXPECT_EQ(written_image.height, 600);
  const PhotoOutcome passed = ShrinkPhoto(LocatePhoto(small), settings, written);
  EXPECT_EQ(passed.status, PhotoStatus::kPassed);
  EXPECT_EQ(passed.pass_reason, PassReason::kUnderThreshold);
}

// A second run with the same sizes passes every photo by; another long side or limit redoes
// it.
TEST(AskedSizesAndEarlierWork, SameSizesAreUpToDateOthersAreRedone) {
  testing::TempDir dir;
  const std::string path = dir / "p.jpg";
  testing::WriteBytes(path, testing::JpegBytes(testing::MakePattern(1600, 1200)));
  ShrinkSettings settings = SettingsFor(dir.path().string());
  settings.m_nLongSide = 800;
  settings.m_nMaxBytes = 200'000;
  WrittenFiles written;
  ASSERT_EQ(ShrinkPhoto(LocatePhoto(path), settings, written).status, PhotoStatus::kDone);
  const PhotoOutcome same = ShrinkPhoto(LocatePhoto(path), settings, written);
  EXPECT_EQ(same.pass_reason, PassReason::kUpToDate);
  settings.m_fScale = 0.25f;  // not what decides the sides here
  EXPECT_EQ(ShrinkPhoto(LocatePhoto(path), settings, written).pass_reason, PassReason::kUpToDate);
  for (const auto change : {+[](ShrinkSettings& s) { s.m_nLongSide = 700; },
                            +[](ShrinkSettings& s) { s.m_nMaxBytes = 100'000; },
                            +[](ShrinkSettings& s) { s.m_bMaxSizeShrink = true; },
                            +[](ShrinkSettings& s) { s.m_nMaxBytes = 0; }}) {
    ShrinkSettings other = settings;
    change(other);
    EXPECT_EQ(ShrinkPhoto(LocatePhoto(path), other, written).status, PhotoStatus::kDone);
    ASSERT_EQ(ShrinkPhoto(LocatePhoto(path), settings, written).status, PhotoStatus::kDone);
  }
}

}  // namespace
}  // namespace shrinkwell
