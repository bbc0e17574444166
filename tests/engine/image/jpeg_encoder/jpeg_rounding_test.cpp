// How coefficients become levels where no trellis chooses: plain rounding as libjpeg
// rounds, and the dead zones of quiet luma blocks and of chroma, and of busy blocks, whose
// zone stays narrow except towards the finest detail.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fixture_images.h"
#include "image/jpeg_encoder/jpeg_encoder.h"
#include "image/jpeg_encoder/jpeg_plan.h"
#include "image/jpeg_encoder/jpeg_rounding.h"

namespace shrinkwell {
namespace {

constexpr DeadZones kPlain{};
constexpr DeadZones kZoned{
    .quiet = 0.8f, .busy = 0.55f, .busy_rise = 0.3f, .chroma = 1.0f, .busy_levels = 5};

struct RoundingCase {
  const char* name;
  DeadZones zones;
  bool chroma;
  int busy_levels;  // this many further AC coefficients of 3.2 steps, at k = 20 onwards
  std::vector<std::pair<int, float>> scaled;  // natural index, coefficient over its step
  std::vector<std::pair<int, int>> expected;  // natural index, level
};

void PrintTo(const RoundingCase& c, std::ostream* out) { *out << c.name; }

class JpegRounding : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(JpegRounding, GivesTheLevels) {
  const RoundingCase& c = GetParam();
  float scaled[64] = {};
  for (int i = 0; i < c.busy_levels; ++i) scaled[20 + i] = 3.2f;
  for (const auto& [k, value] : c.scaled) scaled[k] = value;
  std::int16_t levels[64];
  RoundToLevels(scaled, c.zones, c.chroma, levels);
  for (const auto& [k, level] : c.expected) EXPECT_EQ(levels[k], level) << "at " << k;
  for (int i = 0; i < c.busy_levels; ++i) EXPECT_EQ(levels[20 + i], 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpegRounding,
    ::testing::Values(
        // Halfway goes away from zero, as libjpeg rounds.
        RoundingCase{"Plain",
                     kPlain,
                     false,
                     0,
                     {{0, 2.5f}, {1, -0.5f}, {2, 0.49f}, {3, 1.5f}, {4, -2.51f}, {5, 0.6f}},
                     {{0, 3}, {1, -1}, {2, 0}, {3, 2}, {4, -3}, {5, 1}}},
        // A quiet luma block drops AC levels within 0.8 steps of zero, never DC, and
        // rounds everything else as before.
        RoundingCase{"QuietLuma",
                     kZoned,
                     false,
                     0,
                     {{0, 0.6f}, {1, 0.6f}, {8, -0.79f}, {9, 0.81f}, {2, 1.4f}},
                     {{0, 1}, {1, 0}, {8, 0}, {9, 1}, {2, 1}}},
        // Five nonzero AC levels are still quiet; six make the block busy, whose zone is
        // 0.55 steps at low frequencies and rises with the square of u + v to 0.8 at the
        // highest (0.76 at u + v = 13).
        RoundingCase{"StillQuiet", kZoned, false, 4, {{1, 0.6f}}, {{1, 0}}},
        RoundingCase{"Busy",
                     kZoned,
                     false,
                     5,
                     {{1, 0.6f}, {2, 0.54f}, {8, -0.56f}, {63, 0.79f}, {62, 0.77f}, {55, -0.75f}},
                     {{1, 1}, {2, 0}, {8, -1}, {63, 0}, {62, 1}, {55, 0}}},
        // Chroma has its own zone, busy or not.
        RoundingCase{"Chroma",
                     kZoned,
                     true,
                     8,
                     {{0, 0.6f}, {1, 0.8f}, {2, -0.99f}, {3, 1.01f}, {63, 0.99f}},
                     {{0, 1}, {1, 0}, {2, 0}, {3, 1}, {63, 0}}}),
    [](const ::testing::TestParamInfo<RoundingCase>& info) { return info.param.name; });

// On a generated photo the default's dead zones save bytes for a look within a few per cent
// of plain rounding's.
TEST(JpegRoundingOnAPhoto, DeadZonesSaveBytesForLittleLook) {
  const Image scene = testing::MakeScene(321, 243, 3);
  JpegPlan zoned = PlanJpeg(75, false);
  JpegPlan plain = zoned;
  plain.dead_zones = {};
  std::vector<std::uint8_t> zoned_bytes, plain_bytes;
  std::string error;
  ASSERT_TRUE(EncodeJpeg(scene, zoned, zoned_bytes, error)) << error;
  ASSERT_TRUE(EncodeJpeg(scene, plain, plain_bytes, error)) << error;
  EXPECT_LT(zoned_bytes.size() * 100, plain_bytes.size() * 98);
  const double zoned_distance =
      testing::MeanDifference(testing::DecodeBytes(zoned_bytes, error), scene);
  const double plain_distance =
      testing::MeanDifference(testing::DecodeBytes(plain_bytes, error), scene);
  EXPECT_LE(zoned_distance, 1.05 * plain_distance);
}

}  // namespace
}  // namespace shrinkwell
