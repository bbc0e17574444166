// The target search against synthetic score curves, as the size limit's search is tested:
// its answer meets the target and is the lowest quality that does, or one above it, or
// scores within the margin of the target; for curves shaped like photographs' (rising and
// bending, flat at the top, with a step where a JPEG meets its own tables again, with the
// encoder's own steep stretch above 75, with small dips) it takes at most six encodes (bench/target_quality.py measures real ones),
// and no curve, however odd (straight, in stairs, flat), runs away.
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

// Photographs at half size: a bend that flattens towards 93 to 95.
double Bending(int q) { return 95.0 - 55.0 * std::exp(-(q - 20) / 35.0); }

// A photograph at full size with the encoder's own knee: level from 62 to 69, then steep
// from 72 to 82, where chroma's table and the dead zones turn finer (a jump from 76 to 77),
// and level again above: a first try on the upper level sees a photo far better than the
// usual one, though its lower qualities are not.
double ChromaKnee(int q) {
  constexpr double kPoints[][2] = {{1, -64},   {10, -21},  {20, 25.5}, {30, 45.7}, {40, 56.4},
                                   {50, 63.7}, {60, 68},   {62, 70.2}, {69, 70.4}, {73, 76.4},
                                   {74, 76.4}, {75, 77.9}, {76, 78.6}, {77, 82.2}, {82, 91},
                                   {92, 92.1}, {100, 93.1}};
  int i = 1;
  while (kPoints[i][0] < q) ++i;
  const double* low = kPoints[i - 1];
  const double* high = kPoints[i];
  return low[1] + (q - low[0]) * (high[1] - low[1]) / (high[0] - low[0]);
}

const Curve kCurves[] = {
    {"Photo", Bending, 6},
    {"Busy", [](int q) { return 91.0 - 75.0 * std::exp(-q / 40.0); }, 6},
    // A photograph's curve with the small dips real ones have.
    {"Dips", [](int q) { return Bending(q) + 0.8 * std::sin(q * 2.7); }, 6},
    // Topping out just under 90.
    {"FlatTop", [](int q) { return std::min(89.5, 99.0 - 60.0 * std::exp(-q / 30.0)); }, 6},
    // A JPEG kept at its size: slow, then a jump to a plateau where the quality meets the
    // photo's own tables.
    {"ChromaKnee", ChromaKnee, 6},
    {"Knee", [](int q) { return q < 84 ? 50.0 + 0.4 * q : 89.0 + 0.25 * (q - 84); }, 6},
    {"Sharp", [](int q) { return 98.0 - 70.0 * std::exp(-q / 12.0); }, 12},
    {"Steep", [](int q) { return 20.0 + 0.9 * q; }, 12},
    {"Steps", [](int q) { return 40.0 + 5.0 * (q / 10); }, 12},
    {"Flat", [](int) { return 85.0; }, 12},
};

TEST(TargetSearch, EndsOnAQualityThatMeetsTheTargetNextToOneThatDoesNot) {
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
      SCOPED_TRACE(std::string(curve.name) + " target " + std::to_string(target));
      const int q = found.quality;
      auto short_at = [&](int quality) {
        return quality < kMinTargetQuality || curve.score(quality) < target;
      };
      if (found.met) {
        EXPECT_GE(curve.score(q), target);
        EXPECT_TRUE(q == kMinTargetQuality || short_at(q - 1) || short_at(q - 2) ||
                    curve.score(q) < target + TargetMargin(target))
            << "quality " << q;
      } else {
        EXPECT_EQ(q, kMaxTargetQuality);
        EXPECT_LT(curve.score(q), target);
      }
      EXPECT_EQ(found.bytes.size(), static_cast<std::size_t>(q));
      EXPECT_EQ(found.score, curve.score(q));
      EXPECT_EQ(found.encodes, encodes);
      EXPECT_LE(encodes, curve.most_encodes);
    }
  }
}

// Where the curve rises steadily, the answer is the lowest quality that meets, or the one
// above it when that scores within the margin.
TEST(TargetSearch, OnARisingCurveStaysWithinOneQualityOrTheMargin) {
  for (const double target : {50.0, 70.0, 80.0, 90.0}) {
    const ScoredFileAtQuality make = [](int quality, std::vector<std::uint8_t>& file,
                                        double& score, std::string&) {
      file.assign(static_cast<std::size_t>(quality), 0);
      score = Bending(quality);
      return true;
    };
    TargetedFile found;
    std::string error;
    ASSERT_TRUE(SearchTargetQuality(target, make, found, error));
    int lowest = kMaxTargetQuality;
    while (lowest > kMinTargetQuality && Bending(lowest - 1) >= target) --lowest;
    EXPECT_TRUE(found.quality - lowest <= 1 || found.score < target + TargetMargin(target))
        << "target " << target << ": quality " << found.quality << ", lowest " << lowest;
    EXPECT_GE(found.quality, lowest) << "target " << target;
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
