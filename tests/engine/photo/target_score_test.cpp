// The target search against synthetic score curves, as the size limit's search is tested:
// its answer is the lowest quality that meets the target, next to one that does not, for
// curves that rise as a photograph's does, faster, steeply, in steps, or not at all; a
// photograph's takes at most seven encodes (bench/target_quality.py measures real ones), and
// no curve runs away.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "photo/target_score.h"

namespace shrinkwell {
namespace {

struct Curve {
  const char* name;
  double (*score)(int quality);
  int most_encodes;
};

const Curve kCurves[] = {
    {"Photo", [](int q) { return 95.0 - 55.0 * std::exp(-(q - 20) / 35.0); }, 7},
    {"Sharp", [](int q) { return 98.0 - 70.0 * std::exp(-q / 12.0); }, 12},
    {"Steep", [](int q) { return 20.0 + 0.9 * q; }, 12},
    {"Steps", [](int q) { return 40.0 + 5.0 * (q / 10); }, 12},
    {"Flat", [](int) { return 85.0; }, 12},
};

TEST(TargetSearch, FindsTheLowestQualityThatMeetsTheTarget) {
  for (const Curve& curve : kCurves) {
    for (const double target : {30.0, 50.0, 70.0, 80.0, 85.0, 90.0, 95.0, 100.0}) {
      int encodes = 0;
      const ScoredFileAtQuality make = [&](int quality, std::vector<std::uint8_t>& file,
                                           double& score, std::string&) {
        ++encodes;
        file.assign(static_cast<std::size_t>(quality), 0);
        score = curve.score(quality);
        return true;
      };
      TargetedFile found;
      std::string error;
      ASSERT_TRUE(SearchTargetQuality(target, make, found, error));
      int lowest = 0;
      for (int q = kMaxTargetQuality; q >= kMinTargetQuality && curve.score(q) >= target; --q)
        lowest = q;
      SCOPED_TRACE(std::string(curve.name) + " target " + std::to_string(target));
      EXPECT_EQ(found.met, lowest != 0);
      EXPECT_EQ(found.quality, lowest != 0 ? lowest : kMaxTargetQuality);
      EXPECT_EQ(found.bytes.size(), static_cast<std::size_t>(found.quality));
      EXPECT_EQ(found.score, curve.score(found.quality));
      EXPECT_EQ(found.encodes, encodes);
      EXPECT_LE(encodes, curve.most_encodes);
    }
  }
}

TEST(TargetSearch, AFailedFileEndsTheSearchWithItsReason) {
  int encodes = 0;
  const ScoredFileAtQuality make = [&](int, std::vector<std::uint8_t>&, double&,
                                       std::string& error) {
    ++encodes;
    error = "disk full";
    return false;
  };
  TargetedFile found;
  std::string error;
  EXPECT_FALSE(SearchTargetQuality(80, make, found, error));
  EXPECT_EQ(error, "disk full");
  EXPECT_EQ(encodes, 1);
}

}  // namespace
}  // namespace shrinkwell
