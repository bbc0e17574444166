/*
 * Computes an image's quantised DCT levels in one or two passes over its blocks. ForEachBlock
 * loads samples one MCU row at a time, transforms each block and hands it to a callback;
 * QuantiseImage's callback rounds it into a CoefficientImage. If the plan asks for the trellis,
 * TrellisPass counts symbols in those rounded levels and then visits the blocks again to replace
 * them, so the rounding pass must come first.
 */
#include "jpeg_coefficients.h"

#include <algorithm>
#include <cmath>

#include "forward_dct.h"
#include "jpeg_trellis.h"

namespace shrinkwell {
namespace {

// A component's quantiser, with reciprocal steps for speed.
struct Quantiser {
  float reciprocal[64];
  // In units of the quantiser step: a scaled magnitude below it becomes level 0.
  float zero_threshold[64];

  Quantiser(const QuantTable& table, const std::array<float, 64>& zero) {
    for (int k = 0; k < 64; ++k) {
      reciprocal[k] = 1.0f / table[k];
      zero_threshold[k] = zero[k];
    }
  }

  // `widening` scales how far each dead zone reaches beyond 0.5.
  void Quantise(const float coefficients[64], float widening, std::int16_t out[64]) const {
    for (int k = 0; k < 64; ++k) {
      const float scaled = coefficients[k] * reciprocal[k];
      const float magnitude = std::fabs(scaled);
      // With a zero threshold of 0.7, a widening of 0.5 gives 0.6, so a scaled 0.65 becomes 1
      // where full widening would zero it.
      const float threshold = 0.5f + (zero_threshold[k] - 0.5f) * widening;
      // The floor of 1 matters for thresholds under 0.5: 0.45 against 0.4 would otherwise still
      // round to 0.
      const int level = magnitude < threshold ? 0 : std::max(1, static_cast<int>(magnitude + 0.5f));
      out[k] = static_cast<std::int16_t>(scaled < 0 ? -level : level);
    }
  }
};

// Calls visit(component, by, bx, coefficients) for every block that holds image samples.
template <typename Visit>
void ForEachBlock(const Image& image, ChromaSampling sampling, Visit&& visit) {
  McuRowSamples samples(image, sampling);
  float coefficients[64];
  for (int mcu_row = 0; mcu_row < samples.mcu_rows(); ++mcu_row) {
    // Block reads from the loaded MCU row, so this must come before the component loops.
    samples.Load(mcu_row);
    for (int c = 0; c < kComponents; ++c) {
      const ComponentBlocks& blocks = samples.Blocks(c);
      for (int i = 0; i < blocks.per_mcu; ++i) {
        const int by = mcu_row * blocks.per_mcu + i;
        // The last MCU row can reach below the component's own blocks, for which CoefficientImage
        // has no room.
        if (by >= blocks.high) break;
        for (int bx = 0; bx < blocks.wide; ++bx) {
          ForwardDct8x8(samples.Block(c, bx, i), samples.Stride(c), coefficients);
          visit(c, by, bx, coefficients);
        }
      }
    }
  }
}

// Leaves out coefficient 0, so a block's mean brightness doesn't count as activity.
float MeanSquareAc(const float coefficients[64]) {
  float sum = 0;
  for (int k = 1; k < 64; ++k) sum += coefficients[k] * coefficients[k];
  return sum / 63.0f;
}

// Replaces the rounded AC levels by trellis-chosen ones, costing each symbol by how often
// the rounded levels used it.
void TrellisPass(const Image& image, const JpegPlan& plan, const Quantiser quantisers[2],
                 CoefficientImage& levels) {
  std::array<std::uint32_t, 256> counts[2] = {};
  for (int c = 0; c < kComponents; ++c)
    for (int by = 0; by < levels.Blocks(c).high; ++by)
      for (int bx = 0; bx < levels.Blocks(c).wide; ++bx)
        CountAcSymbols(levels.Block(c, bx, by), counts[c == 0 ? 0 : 1]);
  // Both cost tables are complete before any level is replaced; Cb and Cr share the second one.
  const AcSymbolBits bits[2] = {BitsFromCounts(counts[0]), BitsFromCounts(counts[1])};
  ForEachBlock(image, plan.sampling, [&](int c, int by, int bx, const float* coefficients) {
    const int table = c == 0 ? 0 : 1;
    float scaled[64];
    // The trellis needs the unrounded values, which the first pass didn't keep, hence the second
    // transform of the image.
    for (int k = 0; k < 64; ++k) scaled[k] = coefficients[k] * quantisers[table].reciprocal[k];
    float lambda = plan.trellis_lambda;
    // Busier blocks get a smaller lambda: a mean square of 300 against an energy of 100 divides it
    // by 4. An energy of 0 leaves it constant.
    if (plan.trellis_energy > 0) lambda /= 1.0f + MeanSquareAc(coefficients) / plan.trellis_energy;
    TrellisQuantise(scaled, bits[table], lambda, levels.Block(c, bx, by));
  });
}

}  // namespace

CoefficientImage::CoefficientImage(int width, int height, ChromaSampling sampling)
    : width_(width), height_(height), sampling_(sampling) {
  for (int c = 0; c < kComponents; ++c) {
    blocks_[c] = BlocksOf(width, height, sampling, c);
    // Widening before the multiplication keeps the size of a large image from overflowing int.
    levels_[c].resize(static_cast<std::size_t>(blocks_[c].wide) * blocks_[c].high * 64);
  }
}

CoefficientImage QuantiseImage(const Image& image, const JpegPlan& plan) {
  CoefficientImage levels(image.width, image.height, plan.sampling);
  const Quantiser quantisers[2] = {{plan.luma, plan.luma_zero_threshold},
                                   {plan.chroma, plan.chroma_zero_threshold}};
  ForEachBlock(image, plan.sampling, [&](int c, int by, int bx, const float* coefficients) {
    // A block whose mean square equals the plan's energy gets a widening of 0.5, and a flat block
    // gets 1.
    const float widening = plan.dead_zone_energy > 0
                               ? 1.0f / (1.0f + MeanSquareAc(coefficients) / plan.dead_zone_energy)
                               : 1.0f;
    quantisers[c == 0 ? 0 : 1].Quantise(coefficients, widening, levels.Block(c, bx, by));
  });
  if (plan.trellis) TrellisPass(image, plan, quantisers, levels);
  return levels;
}

}  // namespace shrinkwell
