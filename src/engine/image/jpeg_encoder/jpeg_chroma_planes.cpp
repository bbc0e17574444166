#include "image/jpeg_encoder/jpeg_chroma_planes.h"

#include <algorithm>

namespace shrinkwell {
namespace {

// Samples handled in one step of the inner loops: a constant trip count lets g++ -O2 turn
// them into SIMD code. Plane rows are whole blocks, so whole groups.
constexpr int kGroup = 8;

// The means of 2×2 samples of two full-resolution rows.
void AverageGroup(const float* __restrict top, const float* __restrict bottom,
                  float* __restrict out) {
  for (int i = 0; i < kGroup; ++i)
    out[i] = 0.25f * (top[2 * i] + top[2 * i + 1] + bottom[2 * i] + bottom[2 * i + 1]);
}

// out = (left + 6 · middle + right) / 8 over a row of `n` samples, the row's ends repeated.
void BlurAcross(const float* __restrict in, int n, float* __restrict out) {
  if (n == 1) {
    out[0] = in[0];
    return;
  }
  out[0] = 0.875f * in[0] + 0.125f * in[1];
  int i = 1;
  for (; i + kGroup < n; i += kGroup) {
    for (int k = i; k < i + kGroup; ++k) out[k] = 0.125f * (in[k - 1] + in[k + 1]) + 0.75f * in[k];
  }
  for (; i < n - 1; ++i) out[i] = 0.125f * (in[i - 1] + in[i + 1]) + 0.75f * in[i];
  out[n - 1] = 0.875f * in[n - 1] + 0.125f * in[n - 2];
}

// One group of out = (above + 6 · row + below) / 8, sample by sample.
void BlurDownGroup(const float* __restrict above, const float* __restrict row,
                   const float* __restrict below, float* __restrict out) {
  for (int i = 0; i < kGroup; ++i) out[i] = 0.125f * (above[i] + below[i]) + 0.75f * row[i];
}

// One group of plane += original − blurred.
void CorrectGroup(const float* __restrict original, const float* __restrict blurred,
                  float* __restrict plane) {
  for (int i = 0; i < kGroup; ++i) plane[i] += original[i] - blurred[i];
}

}  // namespace

ChromaPlanes::ChromaPlanes(int width, int height) : width_(width), height_(height) {
  for (auto& plane : planes_) plane.resize(static_cast<std::size_t>(width) * height);
}

void ChromaPlanes::Average(int y, const float* cb_top, const float* cb_bottom, const float* cr_top,
                           const float* cr_bottom) {
  float* cb = planes_[0].data() + static_cast<std::size_t>(y) * width_;
  float* cr = planes_[1].data() + static_cast<std::size_t>(y) * width_;
  for (int x = 0; x < width_; x += kGroup) {
    AverageGroup(cb_top + 2 * x, cb_bottom + 2 * x, cb + x);
    AverageGroup(cr_top + 2 * x, cr_bottom + 2 * x, cr + x);
  }
}

void ChromaPlanes::Sharpen(int passes) {
  const std::size_t size = static_cast<std::size_t>(width_) * height_;
  std::vector<float> original(size), across(size);
  std::vector<float> blurred(static_cast<std::size_t>(width_));
  auto row = [&](std::vector<float>& plane, int y) {
    return plane.data() + static_cast<std::size_t>(std::clamp(y, 0, height_ - 1)) * width_;
  };
  for (auto& plane : planes_) {
    std::copy(plane.begin(), plane.end(), original.begin());
    for (int pass = 0; pass < passes; ++pass) {
      for (int y = 0; y < height_; ++y) BlurAcross(row(plane, y), width_, row(across, y));
      for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; x += kGroup) {
          BlurDownGroup(row(across, y - 1) + x, row(across, y) + x, row(across, y + 1) + x,
                        blurred.data() + x);
          CorrectGroup(row(original, y) + x, blurred.data() + x, row(plane, y) + x);
        }
      }
    }
  }
}

}  // namespace shrinkwell
