// Trellis quantisation of a block and the chroma sharpening of max effort: what they may
// change, and that each does what it is there for on a whole image.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/jpeg_encoder/jpeg_chroma_planes.h"
#include "image/jpeg_encoder/jpeg_encoder.h"
#include "image/jpeg_encoder/jpeg_plan.h"
#include "image/jpeg_encoder/jpeg_trellis.h"

namespace shrinkwell {
namespace {

// Blocks of scaled coefficients (coefficient / step) shaped like a photograph's: large at
// low frequencies, mostly below one step at high ones.
std::vector<std::array<float, 64>> PhotoLikeBlocks(int count) {
  std::mt19937 random(5);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  std::vector<std::array<float, 64>> blocks(count);
  for (auto& block : blocks)
    for (int k = 0; k < 64; ++k) block[k] = noise(random) * 12.0f / (1.0f + (k % 8) + (k / 8));
  return blocks;
}

std::array<std::int16_t, 64> Rounded(const std::array<float, 64>& scaled) {
  std::array<std::int16_t, 64> levels{};
  for (int k = 0; k < 64; ++k)
    levels[k] = static_cast<std::int16_t>(scaled[k] < 0 ? -std::floor(-scaled[k] + 0.5f)
                                                        : std::floor(scaled[k] + 0.5f));
  return levels;
}

AcSymbolBits CostsOf(const std::vector<std::array<float, 64>>& blocks) {
  std::array<std::uint32_t, 256> counts{};
  for (const auto& block : blocks) CountAcSymbols(Rounded(block).data(), counts);
  return BitsFromCounts(counts);
}

// With λ = 0 bits cost nothing and the trellis keeps the rounded levels; at any λ it
// leaves DC alone, never makes a level larger or flips its sign; a huge λ leaves no AC.
TEST(JpegTrellis, ChangesLevelsOnlyTowardsZero) {
  const auto blocks = PhotoLikeBlocks(200);
  const AcSymbolBits bits = CostsOf(blocks);
  for (const float lambda : {0.0f, 0.08f, 1.0f, 1e6f}) {
    int changed = 0;
    for (const auto& block : blocks) {
      const auto rounded = Rounded(block);
      std::array<std::int16_t, 64> levels = rounded;
      TrellisQuantise(block.data(), bits, lambda, levels.data());
      EXPECT_EQ(levels[0], rounded[0]);
      for (int k = 1; k < 64; ++k) {
        ASSERT_LE(std::abs(levels[k]), std::abs(rounded[k])) << k << " at λ " << lambda;
        ASSERT_GE(levels[k] * rounded[k], 0) << k << " at λ " << lambda;
        if (lambda == 1e6f) ASSERT_EQ(levels[k], 0) << k;
        changed += levels[k] != rounded[k];
      }
    }
    if (lambda == 0.0f) EXPECT_EQ(changed, 0);
    if (lambda == 0.08f) EXPECT_GT(changed, 0);
  }
}

// On a generated photograph the trellis writes fewer bytes than rounding with the same
// tables, and the result still decodes close to the source.
TEST(JpegTrellis, SavesBytesOnAPhotograph) {
  const Image scene = testing::MakeScene(320, 240, 11);
  JpegPlan plan = PlanJpeg(75, true);
  ASSERT_GT(plan.trellis_lambda, 0.0f);
  std::vector<std::uint8_t> with, without;
  std::string error;
  ASSERT_TRUE(EncodeJpeg(scene, plan, with, error)) << error;
  plan.trellis_lambda = 0.0f;
  ASSERT_TRUE(EncodeJpeg(scene, plan, without, error)) << error;
  EXPECT_LT(with.size(), without.size());
  const Image decoded = testing::DecodeBytes(with, error);
  ASSERT_EQ(decoded.width, scene.width) << error;
  EXPECT_LE(testing::MeanDifference(decoded, scene), 6.0);
}

// What a decoder's fancy upsampling followed by a 2×2 box average does to a plane of
// w × h: b ⊗ b with b = [1/8, 3/4, 1/8], edges repeated.
std::vector<float> UpsampledAndAveraged(const ChromaPlanes& planes, int w, int h) {
  std::vector<float> out(static_cast<std::size_t>(w) * h);
  auto at = [&](int x, int y) {
    return planes.Row(0, std::clamp(y, 0, h - 1))[std::clamp(x, 0, w - 1)];
  };
  const float b[3] = {0.125f, 0.75f, 0.125f};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float sum = 0;
      for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) sum += b[i + 1] * b[j + 1] * at(x + j, y + i);
      out[static_cast<std::size_t>(y) * w + x] = sum;
    }
  return out;
}

// Sharpening brings what the decoder shows, averaged back over 2×2 pixels, nearer the
// true 2×2 means at a sharp colour edge: the blur of upsampling is taken out beforehand.
TEST(ChromaPlanes, SharpeningUndoesTheUpsamplingBlur) {
  const int w = 16, h = 8;
  std::vector<float> top(2 * w), bottom(2 * w);
  double error[2] = {};
  for (const int passes : {0, 1}) {
    ChromaPlanes planes(w, h);
    std::vector<float> means(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < 2 * w; ++x) top[x] = bottom[x] = x < 13 ? -100.0f : 100.0f;
      planes.Average(y, top.data(), bottom.data(), top.data(), bottom.data());
      for (int x = 0; x < w; ++x) means[static_cast<std::size_t>(y) * w + x] = planes.Row(0, y)[x];
    }
    planes.Sharpen(passes);
    const std::vector<float> shown = UpsampledAndAveraged(planes, w, h);
    for (std::size_t i = 0; i < shown.size(); ++i) error[passes] += std::fabs(shown[i] - means[i]);
  }
  EXPECT_LT(error[1], 0.5 * error[0]);
}

}  // namespace
}  // namespace shrinkwell
