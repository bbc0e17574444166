#include "area_resampler.h"

#include <algorithm>
#include <stdexcept>

namespace shrinkwell {
namespace {

constexpr std::uint32_t kOne = 1u << kWeightBits;
constexpr int kRowShift = kWeightBits - 8;  // horizontal pass keeps 8 fractional bits
constexpr int kColumnShift = kWeightBits + 8;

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
  horizontal_ = MakeAreaTaps(width, output_.width);
  vertical_ = MakeAreaTaps(height, output_.height);
  last_source_row_.resize(output_.height);
  for (int o = 0; o < output_.height; ++o) {
    last_source_row_[o] = vertical_.first[o] + vertical_.count[o] - 1;
  }
  row16_.assign(static_cast<std::size_t>(output_.width) * kBytesPerPixel, 0);
  accumulators_.assign(2 * row16_.size(), 0);
}

void AreaResampler::PushRow(const std::uint8_t* rgbx) noexcept {
  const int y = next_row_++;
  if (y >= source_height_) return;
  // Horizontal pass into 8.8 fixed point.
  std::uint16_t* out = row16_.data();
  for (int o = 0; o < output_.width; ++o, out += kBytesPerPixel) {
    const std::uint8_t* src = rgbx + static_cast<std::size_t>(horizontal_.first[o]) * 4;
    const std::uint16_t* w = horizontal_.weights.data() + horizontal_.offset[o];
    std::uint32_t acc[4] = {0, 0, 0, 0};
    for (int t = 0; t < horizontal_.count[o]; ++t, src += 4) {
      for (int c = 0; c < 4; ++c) acc[c] += w[t] * src[c];
    }
    for (int c = 0; c < 4; ++c) {
      out[c] = static_cast<std::uint16_t>((acc[c] + (1u << (kRowShift - 1))) >> kRowShift);
    }
  }
  // Vertical pass: this row adds to every output row whose span it touches (one or two).
  const std::size_t samples = row16_.size();
  // Source row y spans [y*m, (y+1)*m) and output row o spans [o*n, (o+1)*n).
  const std::int64_t n = source_height_, m = output_.height;
  const int o_first = static_cast<int>(y * m / n);
  const int o_last = static_cast<int>(((y + 1) * m - 1) / n);
  for (int o = o_first; o <= o_last; ++o) {
    const std::uint32_t w = vertical_.weights[vertical_.offset[o] + (y - vertical_.first[o])];
    std::uint32_t* acc = accumulators_.data() + (o & 1) * samples;
    const std::uint16_t* row = row16_.data();
    for (std::size_t i = 0; i < samples; ++i) acc[i] += w * row[i];
    if (last_source_row_[o] == y) EmitRow(o, acc);
  }
}

void AreaResampler::EmitRow(int y, std::uint32_t* accumulator) noexcept {
  std::uint8_t* out = output_.Row(y);
  const std::size_t samples = row16_.size();
  for (std::size_t i = 0; i < samples; ++i) {
    const std::uint32_t v = (accumulator[i] + (1u << (kColumnShift - 1))) >> kColumnShift;
    out[i] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
    accumulator[i] = 0;
  }
  for (int x = 0; x < output_.width; ++x) out[x * kBytesPerPixel + 3] = 255;
}

}  // namespace shrinkwell
