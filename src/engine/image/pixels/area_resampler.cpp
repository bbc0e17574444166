#include "image/pixels/area_resampler.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace shrinkwell {
namespace {

constexpr std::uint32_t kOne = 1u << kWeightBits;
constexpr int kRowShift = kWeightBits - 8;  // horizontal pass keeps 8 fractional bits
constexpr int kColumnShift = kWeightBits + 8;
constexpr std::size_t kBlock = 16;  // samples per vector block

// The horizontal pass, four channels at once. K > 0 fixes the tap count at compile time (so
// the tap loop unrolls); K == 0 takes it from `taps`.
template <int K>
void ReduceRowTaps(const std::uint8_t* __restrict src, const int* __restrict first,
                   const std::uint16_t* __restrict weights, int width, int taps,
                   std::uint16_t* __restrict out) noexcept {
  const int count = K > 0 ? K : taps;
  for (int o = 0; o < width; ++o, out += 4, weights += count) {
    const std::uint8_t* p = src + static_cast<std::size_t>(first[o]) * 4;
    std::uint32_t acc[4] = {0, 0, 0, 0};
    for (int t = 0; t < count; ++t) {
      for (int c = 0; c < 4; ++c) acc[c] += std::uint32_t{weights[t]} * p[t * 4 + c];
    }
    for (int c = 0; c < 4; ++c) {
      out[c] = static_cast<std::uint16_t>((acc[c] + (1u << (kRowShift - 1))) >> kRowShift);
    }
  }
}

void Accumulate(std::uint32_t* __restrict acc, const std::uint16_t* __restrict row,
                std::uint32_t weight, std::size_t samples) noexcept {
  for (std::size_t i = 0; i < samples; i += kBlock) {
    for (std::size_t j = 0; j < kBlock; ++j) acc[i + j] += weight * row[i + j];
  }
}

}  // namespace

AxisTaps MakeAreaTaps(int source, int target) {
  // Positions in units of 1/(source*target): source pixel i spans [i*target, (i+1)*target),
  // output pixel o spans [o*source, (o+1)*source); overlaps are exact integers.
  AxisTaps taps;
  taps.first.resize(target);
  taps.count.resize(target);
  taps.offset.resize(target);
  const std::int64_t n = source, m = target;
  for (int o = 0; o < target; ++o) {
    const std::int64_t begin = o * n, end = (o + 1) * n;
    const int first = static_cast<int>(begin / m);
    const int last = static_cast<int>((end + m - 1) / m) - 1;
    taps.first[o] = first;
    taps.count[o] = last - first + 1;
    taps.offset[o] = static_cast<int>(taps.weights.size());
    // Each weight is the step between rounded running sums, so the weights of an output
    // pixel sum to exactly one however many source pixels it covers.
    std::int64_t covered = 0;
    std::int64_t previous = 0;
    for (int i = first; i <= last; ++i) {
      covered += std::min(end, (i + 1) * m) - std::max(begin, i * m);
      const std::int64_t running = (covered * kOne + n / 2) / n;
      taps.weights.push_back(static_cast<std::uint16_t>(running - previous));
      previous = running;
    }
  }
  return taps;
}

AreaResampler::AreaResampler(int target_width, int target_height)
    : output_(target_width, target_height) {}

void AreaResampler::Begin(int width, int height) {
  if (width < output_.width || height < output_.height || output_.width <= 0 ||
      output_.height <= 0) {
    throw std::invalid_argument("area resampler only reduces");
  }
  source_height_ = height;
  next_row_ = 0;
  same_size_ = width == output_.width && height == output_.height;
  if (same_size_) return;  // rows are copied straight into the output

  const AxisTaps horizontal = MakeAreaTaps(width, output_.width);
  max_taps_ = *std::max_element(horizontal.count.begin(), horizontal.count.end());
  padded_first_ = horizontal.first;
  padded_weights_.assign(static_cast<std::size_t>(output_.width) * max_taps_, 0);
  for (int o = 0; o < output_.width; ++o) {
    // A pixel near the right edge starts early enough that its padding stays in the row.
    const int start = std::min(horizontal.first[o], width - max_taps_);
    padded_first_[o] = start;
    for (int t = 0; t < horizontal.count[o]; ++t) {
      padded_weights_[static_cast<std::size_t>(o) * max_taps_ + (horizontal.first[o] - start) + t] =
          horizontal.weights[horizontal.offset[o] + t];
    }
  }
  vertical_ = MakeAreaTaps(height, output_.height);
  last_source_row_.resize(output_.height);
  for (int o = 0; o < output_.height; ++o) {
    last_source_row_[o] = vertical_.first[o] + vertical_.count[o] - 1;
  }
  const std::size_t samples = output_.Stride();
  padded_samples_ = (samples + kBlock - 1) / kBlock * kBlock;
  row16_.assign(padded_samples_, 0);
  accumulators_.assign(2 * padded_samples_, 0);
}

void AreaResampler::ReduceRow(const std::uint8_t* rgbx) noexcept {
  const int* first = padded_first_.data();
  const std::uint16_t* w = padded_weights_.data();
  std::uint16_t* out = row16_.data();
  switch (max_taps_) {
    case 1:
      ReduceRowTaps<1>(rgbx, first, w, output_.width, 1, out);
      break;
    case 2:
      ReduceRowTaps<2>(rgbx, first, w, output_.width, 2, out);
      break;
    case 3:
      ReduceRowTaps<3>(rgbx, first, w, output_.width, 3, out);
      break;
    case 4:
      ReduceRowTaps<4>(rgbx, first, w, output_.width, 4, out);
      break;
    default:
      ReduceRowTaps<0>(rgbx, first, w, output_.width, max_taps_, out);
      break;
  }
}

void AreaResampler::PushRow(const std::uint8_t* rgbx) noexcept {
  const int y = next_row_++;
  if (y >= source_height_) return;
  if (same_size_) {
    std::memcpy(output_.Row(y), rgbx, output_.Stride());
    return;
  }
  ReduceRow(rgbx);
  // Source row y spans [y*m, (y+1)*m) and output row o spans [o*n, (o+1)*n); a reduction
  // touches one or two output rows.
  const std::int64_t n = source_height_, m = output_.height;
  const int o_first = static_cast<int>(y * m / n);
  const int o_last = static_cast<int>(((y + 1) * m - 1) / n);
  for (int o = o_first; o <= o_last; ++o) {
    const std::uint32_t w = vertical_.weights[vertical_.offset[o] + (y - vertical_.first[o])];
    std::uint32_t* acc = accumulators_.data() + (o & 1) * padded_samples_;
    Accumulate(acc, row16_.data(), w, padded_samples_);
    if (last_source_row_[o] == y) EmitRow(o, acc);
  }
}

void AreaResampler::EmitRow(int y, std::uint32_t* __restrict accumulator) noexcept {
  // The largest sum is 255 << kColumnShift plus less than one half, so no clamp is needed.
  std::uint8_t* __restrict out = output_.Row(y);
  const std::size_t samples = output_.Stride();
  const std::size_t whole = samples / kBlock * kBlock;
  constexpr std::uint32_t kHalf = 1u << (kColumnShift - 1);
  for (std::size_t i = 0; i < whole; i += kBlock) {
    for (std::size_t j = 0; j < kBlock; ++j) {
      out[i + j] = static_cast<std::uint8_t>((accumulator[i + j] + kHalf) >> kColumnShift);
    }
  }
  for (std::size_t i = whole; i < samples; ++i) {
    out[i] = static_cast<std::uint8_t>((accumulator[i] + kHalf) >> kColumnShift);
  }
  std::fill(accumulator, accumulator + padded_samples_, 0u);
}

}  // namespace shrinkwell
