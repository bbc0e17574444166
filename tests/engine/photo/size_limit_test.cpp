// The file-size limit: the quality search's answer and its edges, and a photo written within
// the limit, stepped down in sides when asked, or passed by with the smallest result.
#include "photo/size_limit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "fixture_images.h"
#include "image/codec/image_decoder.h"
#include "image/codec/image_encoder.h"
#include "photo/shrink_photo.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

ShrinkSettings SettingsFor(const std::string& folder) {
  ShrinkSettings settings;
  settings.m_strFolder = folder;
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 1000;
  return settings;
}

// The search's answer is the largest quality that fits, next to one that does not, for sizes
// that grow as a photograph's do, quickly, in steps, or not at all; a photograph's takes
// three encodes at the most, steps (the worst case for interpolation) at most ten.
TEST(QualitySearch, FindsTheLargestQualityThatFits) {
  struct Growth {
    const char* name;
    double (*size)(int quality);
    int most_encodes;
  };
  const Growth growths[] = {
      {"Photo", [](int q) { return 20000.0 * std::exp(0.035 * q); }, 3},
      {"Steep", [](int q) { return 1000.0 * std::exp(0.12 * q); }, 5},
      {"Steps", [](int q) { return 50000.0 + 10000.0 * (q / 10); }, 10},
      {"Flat", [](int) { return 3000.0; }, 3},
  };
  for (const Growth& growth : growths) {
    for (const std::uint64_t limit : {2000u, 3000u, 50000u, 60000u, 90000u, 300000u, 5000000u}) {
      int encodes = 0;
      const FileAtQuality make = [&](int quality, std::vector<std::uint8_t>& file, std::string&) {
        ++encodes;
        file.assign(static_cast<std::size_t>(growth.size(quality)), 0);
        return true;
      };
      LimitedFile found;
      std::string error;
      ASSERT_TRUE(SearchQuality(75, limit, make, found, error));
      int best = 0;
      for (int q = kMinLimitQuality; q <= 75; ++q) {
        if (growth.size(q) <= static_cast<double>(limit)) best = q;
      }
      SCOPED_TRACE(std::string(growth.name) + " limit " + std::to_string(limit));
      EXPECT_EQ(found.fits, best != 0);
      EXPECT_EQ(found.quality, best != 0 ? best : kMinLimitQuality);
      EXPECT_EQ(found.bytes.size(), static_cast<std::size_t>(growth.size(found.quality)));
      EXPECT_LE(encodes, growth.most_encodes);
    }
  }
}

struct LimitCase {
  const char* name;
  int width, height;
  bool flat;
  std::int64_t limit;
  bool shrink;
  PhotoStatus status;
  bool stepped;
};

class SizeLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SizeLimit, WritesWithinItOrPassesByWithTheSmallestResult) {
  const LimitCase& c = GetParam();
  testing::TempDir dir;
  const std::string path = dir / "p.jpg";
  Image image = testing::MakePattern(c.width, c.height, 3);
  if (c.flat) std::fill(image.pixels.begin(), image.pixels.end(), 90);
  const Bytes photo = testing::JpegBytes(image);
  testing::WriteBytes(path, photo);
  ShrinkSettings settings = SettingsFor(dir.path().string());
  settings.m_nMaxBytes = c.limit;
  settings.m_bMaxSizeShrink = c.shrink;
  WrittenFiles written;
  const PhotoOutcome outcome = ShrinkPhoto(LocatePhoto(path), settings, written);
  ASSERT_EQ(outcome.status, c.status) << outcome.detail;
  if (c.status == PhotoStatus::kPassed) {
    EXPECT_EQ(outcome.pass_reason, PassReason::kOverSizeLimit);
    EXPECT_NE(outcome.detail.find("quality 40"), std::string::npos) << outcome.detail;
    EXPECT_FALSE(std::filesystem::exists(path + ".small.jpg"));
    return;
  }
  const Bytes output = testing::ReadBytes(outcome.output_path);
  EXPECT_LE(output.size(), static_cast<std::size_t>(c.limit));
  EXPECT_GE(outcome.quality, kMinLimitQuality);
  EXPECT_LE(outcome.quality, kJpegQuality);
  EXPECT_EQ(outcome.stepped_scale > 0.0, c.stepped);
  const Image written_image = testing::DecodeFile(outcome.output_path);
  EXPECT_EQ(written_image.width, outcome.new_width);
  if (c.stepped) EXPECT_LT(outcome.new_width, c.width / 2);
  // The same bytes again from the same photo and settings.
  std::filesystem::remove(outcome.output_path);
  const PhotoOutcome again = ShrinkPhoto(LocatePhoto(path), settings, written);
  EXPECT_EQ(testing::ReadBytes(again.output_path), output);
}

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

constexpr auto kDone = PhotoStatus::kDone, kPassed = PhotoStatus::kPassed;
INSTANTIATE_TEST_SUITE_P(
    Limits, SizeLimit,
    ::testing::Values(LimitCase{"AboveThePhoto", 1600, 1200, false, 50'000'000, false, kDone, false},
                      LimitCase{"Searched", 1600, 1200, false, 60'000, false, kDone, false},
                      LimitCase{"FlatColour", 1600, 1200, true, 20'000, false, kDone, false},
                      LimitCase{"BelowAnyFile", 1600, 1200, false, 300, false, kPassed, false},
                      LimitCase{"StepsDown", 1600, 1200, false, 9'000, true, kDone, true},
                      LimitCase{"StepsToTheEnd", 1600, 1200, false, 300, true, kPassed, false},
                      LimitCase{"OnePixelWide", 2, 2400, false, 300, true, kPassed, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shrinkwell
