// Area-averaging reduction: every output pixel is the average of the source area it covers,
// partly covered source pixels weighted by how much of them it covers.
//
// Rules: two separable passes, horizontal then vertical, over rows as a decoder delivers
// them, so the source is never held whole. Weights are fixed point with kWeightBits bits and
// each output pixel's weights sum exactly to one; the horizontal pass keeps 8 extra bits,
// and the vertical pass rounds half up to 8 bits. The source areas tile the image exactly,
// so there is no edge rule to speak of: the first and last output pixels cover the first
// and last source pixels. Only reduction (or the same size) is supported. The fourth byte
// of each pixel is averaged like the others and carries no meaning in the output.
//
// Speed: the inner loops run over blocks of kBlock samples with a constant trip count, so
// that g++ -O2 (whose cost model vectorises only loops it can replace whole) turns them into
// SIMD code; rows are padded to whole blocks. The horizontal pass is specialised for the
// small tap counts that a decoder's own reduced-size decode leaves.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image.h"
#include "image/row_sink.h"

namespace shrinkwell {

// The source pixels one output pixel covers along one axis, and their weights.
struct AxisTaps {
  std::vector<int> first;              // first source index of each output index
  std::vector<int> count;              // how many source indices it covers
  std::vector<std::uint16_t> weights;  // flat: count[i] weights for each output i, in order
  std::vector<int> offset;             // where output i's weights start in `weights`
};

inline constexpr int kWeightBits = 14;

// Taps reducing `source` samples to `target` samples (0 < target <= source).
AxisTaps MakeAreaTaps(int source, int target);

class AreaResampler final : public RowSink {
 public:
  AreaResampler(int target_width, int target_height);

  // Throws std::invalid_argument when the source is smaller than the target.
  void Begin(int width, int height) override;
  void PushRow(const std::uint8_t* rgbx) noexcept override;

  // The reduced image; valid once every source row was pushed.
  Image Take() { return std::move(output_); }

 private:
  void ReduceRow(const std::uint8_t* rgbx) noexcept;
  void EmitRow(int y, std::uint32_t* accumulator) noexcept;

  int source_height_ = 0;
  int next_row_ = 0;
  bool same_size_ = false;
  int max_taps_ = 0;
  AxisTaps vertical_;
  std::vector<int> last_source_row_;  // of each output row
  // Horizontal taps padded to max_taps_ per output pixel (unused weights are 0 and point
  // at the output's first source pixel), so every pixel runs the same loop.
  std::vector<int> padded_first_;
  std::vector<std::uint16_t> padded_weights_;
  std::size_t padded_samples_ = 0;           // output row samples rounded up to whole blocks
  std::vector<std::uint16_t> row16_;         // one horizontally reduced row, 8.8 fixed point
  std::vector<std::uint32_t> accumulators_;  // two output rows in progress
  Image output_;
};

}  // namespace shrinkwell
