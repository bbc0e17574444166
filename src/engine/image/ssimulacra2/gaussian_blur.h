// The blur that SSIMULACRA2 takes its local means and variances with: a Gaussian of σ = 1.5,
// made by the recursive filter of truncated cosines (Charalampidis, "Recursive
// Implementation of the Gaussian Filter Using Truncated Cosine Functions", 2016, with three
// terms), run along rows and then along columns. It costs the same per sample whatever σ
// is, and it reads nothing beyond the plane: samples outside count as 0, as the metric's
// published weights were fitted with.
#pragma once

#include <cstddef>
#include <vector>

namespace shrinkwell {

// A plane of float samples, rows packed.
struct FloatPlane {
  int width = 0;
  int height = 0;
  std::vector<float> samples;

  FloatPlane() = default;
  FloatPlane(int w, int h) : width(w), height(h), samples(static_cast<std::size_t>(w) * h) {}
  float* Row(int y) { return samples.data() + static_cast<std::size_t>(y) * width; }
  const float* Row(int y) const { return samples.data() + static_cast<std::size_t>(y) * width; }
};

// Blurs a × b (b null: a alone) into `out`, which has a's size; `rows` is scratch of that
// size. Allocates nothing when `out` and `rows` already have it.
void GaussianBlur(const FloatPlane& a, const FloatPlane* b, FloatPlane& rows, FloatPlane& out);

}  // namespace shrinkwell
