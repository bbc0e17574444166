// The plan's quality scale: as the quality rises no step and no dead zone grows, so bytes and
// look rise with it (what --max-size and --target searches rely on), and no luma DC step puts
// flat blocks on half grey levels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/image_encoder.h"
#include "image/jpeg_encoder/jpeg_plan.h"
#include "image/ssimulacra2/ssimulacra2.h"
#include "output_quality.h"

namespace shrinkwell {
namespace {

// As the quality rises no step grows, at both efforts; above the default no dead zone drops a
// larger coefficient (its width in steps times the step). Below it the zones follow the steps
// that libjpeg's scaling rounds and limits, not one ramp of ours.
TEST(JpegPlan, NothingCoarsensAsTheQualityRises) {
  for (bool max_effort : {false, true}) {
    for (int q = 1; q < 100; ++q) {
      const JpegPlan lower = PlanJpeg(q, max_effort);
      const JpegPlan upper = PlanJpeg(q + 1, max_effort);
      const DeadZones& a = lower.dead_zones;
      const DeadZones& b = upper.dead_zones;
      for (int k = 0; k < 64; ++k) {
        SCOPED_TRACE("quality " + std::to_string(q + 1) + ", step " + std::to_string(k));
        ASSERT_LE(upper.luma[k], lower.luma[k]);
        ASSERT_LE(upper.chroma[k], lower.chroma[k]);
        if (k == 0 || q < kJpegQuality || upper.trellis_lambda > 0 || lower.trellis_lambda > 0)
          continue;  // no zone for DC, and none where the trellis chooses every level
        EXPECT_LE(b.quiet * upper.luma[k], a.quiet * lower.luma[k] + 1e-3f);
        EXPECT_LE((b.busy + b.busy_rise) * upper.luma[k],
                  (a.busy + a.busy_rise) * lower.luma[k] + 1e-3f);
        EXPECT_LE(b.chroma * upper.chroma[k], a.chroma * lower.chroma[k] + 1e-3f);
      }
    }
  }
}

// A flat block's decoded mean is DC · step / 8: a step of 4 modulo 8 puts every odd level on
// a half grey level.
TEST(JpegPlan, NoLumaDcStepOnHalfLevels) {
  for (bool max_effort : {false, true})
    for (int q = 1; q <= 100; ++q) EXPECT_NE(PlanJpeg(q, max_effort).luma[0] % 8, 4) << q;
}

// On a generated photo, from the default up, where the plan's own ramps move the zones and
// the chroma table: bytes never fall from one quality to the next (from 99 on every step is
// 1 and the file the same), and SSIMULACRA2 rises at every fifth.
TEST(JpegPlan, BytesAndScoreRiseWithTheQuality) {
  const Image scene = testing::MakeScene(256, 192, 3);
  const Ssimulacra2Reference reference(scene);
  std::size_t bytes_before = 0;
  double score_before = -1e9;
  for (int q = kJpegQuality; q <= 100; ++q) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(EncodeImage(scene, ImageFormat::kJpeg, bytes, error, {q, false})) << error;
    EXPECT_GE(bytes.size(), bytes_before) << "quality " << q;
    bytes_before = bytes.size();
    if (q % 5 != 0) continue;
    const double score = reference.Score(testing::DecodeBytes(bytes, error));
    EXPECT_GT(score, score_before) << "quality " << q;
    score_before = score;
  }
}

}  // namespace
}  // namespace shrinkwell
