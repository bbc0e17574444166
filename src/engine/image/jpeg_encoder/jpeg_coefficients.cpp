#include "image/jpeg_encoder/jpeg_coefficients.h"

#include <algorithm>
#include <cmath>

#include "image/jpeg_encoder/jpeg_forward_dct.h"
#include "image/jpeg_encoder/jpeg_rounding.h"
#include "image/jpeg_encoder/jpeg_trellis.h"

namespace shrinkwell {
namespace {

// What AC symbols cost under one quantisation table, learnt from the rounded levels of the
// blocks seen so far and refreshed at the start of each row of blocks, so that one pass over
// the image both learns and uses them.
class SymbolCosts {
 public:
  const AcSymbolBits& Bits() const { return bits_; }
  void Count(const std::int16_t levels[64]) { CountAcSymbols(levels, counts_); }
  void StartRow() { bits_ = BitsFromCounts(counts_); }

 private:
  std::array<std::uint32_t, 256> counts_{};
  AcSymbolBits bits_{};
};

// Calls visit(component, by, bx, coefficients) for every block that holds image samples:
// luma (and 4:4:4 chroma) MCU row by MCU row, then 4:2:0 chroma once its planes are whole.
template <typename Visit>
void ForEachBlock(const Image& image, const JpegPlan& plan, Visit&& visit) {
  McuRowSamples samples(image, plan.sampling, plan.chroma_sharpening);
  float coefficients[64];
  auto visit_rows = [&](int c, int first, int count, int offset) {
    const ComponentBlocks& blocks = samples.Blocks(c);
    for (int by = first; by < std::min(first + count, blocks.high); ++by) {
      for (int bx = 0; bx < blocks.wide; ++bx) {
        ForwardDct8x8(samples.Block(c, bx, by - offset), samples.Stride(c), coefficients);
        visit(c, by, bx, coefficients);
      }
    }
  };
  for (int mcu_row = 0; mcu_row < samples.mcu_rows(); ++mcu_row) {
    samples.Load(mcu_row);
    for (int c = 0; c < kComponents; ++c) {
      const int first = mcu_row * samples.Blocks(c).per_mcu;
      if (samples.InRow(c)) visit_rows(c, first, samples.Blocks(c).per_mcu, first);
    }
  }
  for (int c = 1; c < kComponents; ++c)
    if (!samples.InRow(c)) visit_rows(c, 0, samples.Blocks(c).high, 0);
}

}  // namespace

CoefficientImage::CoefficientImage(int width, int height, ChromaSampling sampling) {
  for (int c = 0; c < kComponents; ++c) {
    blocks_[c] = BlocksOf(width, height, sampling, c);
    const std::size_t row = static_cast<std::size_t>(blocks_[c].wide) * 64;
    owned_[c].resize(row * blocks_[c].high);
    for (int by = 0; by < blocks_[c].high; ++by) rows_[c].push_back(owned_[c].data() + row * by);
  }
}

CoefficientImage::CoefficientImage(int width, int height, ChromaSampling sampling,
                                   const RowStarts rows[kComponents]) {
  for (int c = 0; c < kComponents; ++c) {
    blocks_[c] = BlocksOf(width, height, sampling, c);
    rows_[c].assign(rows[c], rows[c] + blocks_[c].high);
  }
}

void QuantiseImage(const Image& image, const JpegPlan& plan, CoefficientImage& levels) {
  float reciprocal[2][64];
  for (int k = 0; k < 64; ++k) {
    reciprocal[0][k] = 1.0f / plan.luma[k];
    reciprocal[1][k] = 1.0f / plan.chroma[k];
  }
  SymbolCosts costs[2];
  ForEachBlock(image, plan, [&](int c, int by, int bx, const float* coefficients) {
    const int table = c == 0 ? 0 : 1;
    std::int16_t* out = levels.Block(c, bx, by);
    float scaled[64];
    for (int k = 0; k < 64; ++k) scaled[k] = coefficients[k] * reciprocal[table][k];
    RoundToLevels(scaled, plan.dead_zones, table == 1, out);
    if (plan.trellis_lambda <= 0) return;
    SymbolCosts& cost = costs[table];
    if (bx == 0) cost.StartRow();
    cost.Count(out);
    if (by == 0) return;  // nothing learnt yet: the first row of a component stays rounded
    TrellisQuantise(scaled, cost.Bits(), plan.trellis_lambda, out);
  });
}

}  // namespace shrinkwell
