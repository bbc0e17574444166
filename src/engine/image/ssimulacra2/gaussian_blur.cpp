// Each of the three terms k is a second-order resonator y[n] = n2·(x[n−N−1] + x[n+N−1])
// + 2 cos(ω_k)·y[n−1] − y[n−2]: an impulse at m starts a cosine at m−N+1 and the second
// tap cancels it after m+N−1, so the response is Σ β_k cos(ω_k (n−m)) over |n−m| < N, a
// Gaussian within a fraction of a per cent. Rows are filtered eight at a time, columns a
// row of states at a time, so that both loops run across independent lanes.
#include "image/ssimulacra2/gaussian_blur.h"

#include "image/ssimulacra2/vector_unit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace shrinkwell {
namespace {

constexpr double kSigma = 1.5;
constexpr int kTerms = 3;

struct Resonators {
  int radius;
  float feed[kTerms];  // n2
  float turn[kTerms];  // 2 cos(ω_k), the weight of y[n−1]
};

// The filter's coefficients for kSigma, from the paper's equations: the radius N, the
// frequencies ω_k = (2k−1)π/2N, and the weights β_k that make the response sum to 1, have
// the variance σ² and follow the Gaussian's spectrum at the third frequency.
Resonators MakeResonators() {
  const double radius = std::round(3.2795 * kSigma + 0.2546);
  const double step = std::numbers::pi / (2.0 * radius);
  const double omega[kTerms] = {step, 3.0 * step, 5.0 * step};
  const double p[kTerms] = {1.0 / std::tan(0.5 * omega[0]), -1.0 / std::tan(0.5 * omega[1]),
                            1.0 / std::tan(0.5 * omega[2])};
  const double r[kTerms] = {p[0] * p[0] / std::sin(omega[0]), -p[1] * p[1] / std::sin(omega[1]),
                            p[2] * p[2] / std::sin(omega[2])};
  double rho[kTerms];
  for (int k = 0; k < kTerms; ++k)
    rho[k] = std::exp(-0.5 * kSigma * kSigma * omega[k] * omega[k]) / radius;
  const double d13 = p[0] * r[1] - r[0] * p[1];
  const double d35 = p[1] * r[2] - r[1] * p[2];
  const double d51 = p[2] * r[0] - r[2] * p[0];
  const double zeta15 = d35 / d13, zeta35 = d51 / d13;
  // Solve A β = γ by Cramer's rule.
  const double a[3][3] = {{p[0], p[1], p[2]}, {r[0], r[1], r[2]}, {zeta15, zeta35, 1.0}};
  const double gamma[3] = {1.0, radius * radius - kSigma * kSigma,
                           zeta15 * rho[0] + zeta35 * rho[1] + rho[2]};
  auto det = [](const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double whole = det(a);
  Resonators out{static_cast<int>(radius), {}, {}};
  for (int k = 0; k < kTerms; ++k) {
    double m[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = j == k ? gamma[i] : a[i][j];
    const double beta = det(m) / whole;
    out.feed[k] = static_cast<float>(-beta * std::cos(omega[k] * (radius + 1.0)));
    out.turn[k] = static_cast<float>(2.0 * std::cos(omega[k]));
  }
  return out;
}

const Resonators& TheResonators() {
  static const Resonators resonators = MakeResonators();
  return resonators;
}

// Filters kLanes rows from `y0` of a (× b) along x into `out`, through `lanes`: the rows'
// samples interleaved, so that each step of the filter reads and writes one run of kLanes
// floats; rows past the plane's last are zeros and are not written back.
constexpr int kLanes = 16;
void BlurRowsOnce(const FloatPlane& a, const FloatPlane* b, int y0, std::vector<float>& lanes,
              FloatPlane& out) {
  const Resonators& f = TheResonators();
  const int w = a.width, n_radius = f.radius;
  const int rows = std::min(kLanes, a.height - y0);
  lanes.assign(static_cast<std::size_t>(w) * kLanes, 0.0f);
  for (int l = 0; l < rows; ++l) {
    const float* in_a = a.Row(y0 + l);
    const float* in_b = b != nullptr ? b->Row(y0 + l) : nullptr;
    for (int x = 0; x < w; ++x)
      lanes[static_cast<std::size_t>(x) * kLanes + l] = in_b != nullptr ? in_a[x] * in_b[x] : in_a[x];
  }
  float prev[kTerms][kLanes] = {}, prev2[kTerms][kLanes] = {};
  const float* samples = lanes.data();
  thread_local std::vector<float> filtered;
  filtered.resize(static_cast<std::size_t>(w) * kLanes);
  for (int n = -n_radius + 1; n < w; ++n) {
    const int left = n - n_radius - 1, right = n + n_radius - 1;
    float sum[kLanes] = {};
    if (left >= 0)
      for (int l = 0; l < kLanes; ++l) sum[l] += samples[static_cast<std::size_t>(left) * kLanes + l];
    if (right < w)
      for (int l = 0; l < kLanes; ++l) sum[l] += samples[static_cast<std::size_t>(right) * kLanes + l];
    float total[kLanes] = {};
    for (int k = 0; k < kTerms; ++k) {
      for (int l = 0; l < kLanes; ++l) {
        const float y = std::fma(f.feed[k], sum[l], std::fma(f.turn[k], prev[k][l], -prev2[k][l]));
        prev2[k][l] = prev[k][l];
        prev[k][l] = y;
        total[l] += y;
      }
    }
    if (n >= 0)
      for (int l = 0; l < kLanes; ++l) filtered[static_cast<std::size_t>(n) * kLanes + l] = total[l];
  }
  for (int l = 0; l < rows; ++l) {
    float* dst = out.Row(y0 + l);
    for (int x = 0; x < w; ++x) dst[x] = filtered[static_cast<std::size_t>(x) * kLanes + l];
  }
}

void BlurColumnsOnce(const FloatPlane& in, FloatPlane& out) {
  const Resonators& f = TheResonators();
  const int w = in.width, h = in.height, n_radius = f.radius;
  // Each term's two last outputs of every column, and the row of input sums; reused by
  // every call on the same thread. The newest output overwrites the oldest, and the two
  // swap roles.
  thread_local std::vector<float> state;
  state.assign(static_cast<std::size_t>(w) * (2 * kTerms + 2), 0.0f);
  float* prev[kTerms];
  float* prev2[kTerms];
  for (int k = 0; k < kTerms; ++k) {
    prev[k] = state.data() + static_cast<std::size_t>(w) * 2 * k;
    prev2[k] = prev[k] + w;
  }
  float* sum = state.data() + static_cast<std::size_t>(w) * 2 * kTerms;
  float* discard = sum + w;  // where the rows before the first go
  for (int n = -n_radius + 1; n < h; ++n) {
    const int top = n - n_radius - 1, bottom = n + n_radius - 1;
    const float* up = top >= 0 ? in.Row(top) : nullptr;
    const float* down = bottom < h ? in.Row(bottom) : nullptr;
    if (up != nullptr && down != nullptr) {
      for (int x = 0; x < w; ++x) sum[x] = up[x] + down[x];
    } else if (up != nullptr || down != nullptr) {
      std::copy(up != nullptr ? up : down, (up != nullptr ? up : down) + w, sum);
    } else {
      std::fill(sum, sum + w, 0.0f);
    }
    float* dst = n >= 0 ? out.Row(n) : discard;
    for (int k = 0; k < kTerms; ++k) {
      const float feed = f.feed[k], turn = f.turn[k];
      float* __restrict newest = prev2[k];
      const float* __restrict last = prev[k];
      const float* __restrict summed = sum;
      float* __restrict total = dst;
      if (k == 0) {
        for (int x = 0; x < w; ++x) {
          newest[x] = std::fma(feed, summed[x], std::fma(turn, last[x], -newest[x]));
          total[x] = newest[x];
        }
      } else {
        for (int x = 0; x < w; ++x) {
          newest[x] = std::fma(feed, summed[x], std::fma(turn, last[x], -newest[x]));
          total[x] += newest[x];
        }
      }
      std::swap(prev[k], prev2[k]);
    }
  }
}

void Resize(FloatPlane& plane, int w, int h) {
  plane.width = w;
  plane.height = h;
  plane.samples.resize(static_cast<std::size_t>(w) * h);
}

}  // namespace

void GaussianBlur(const FloatPlane& a, const FloatPlane* b, FloatPlane& rows, FloatPlane& out) {
  Resize(rows, a.width, a.height);
  Resize(out, a.width, a.height);
  thread_local std::vector<float> lanes;
  RunVectorised([&] {
    for (int y = 0; y < a.height; y += kLanes) BlurRowsOnce(a, b, y, lanes, rows);
  });
  RunVectorised([&] { BlurColumnsOnce(rows, out); });
}

}  // namespace shrinkwell
