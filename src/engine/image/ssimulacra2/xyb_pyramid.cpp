#include "image/ssimulacra2/xyb_pyramid.h"

#include "image/ssimulacra2/vector_unit.h"

#include <bit>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace shrinkwell {
namespace {

// The opsin absorbance matrix and its bias.
constexpr float kOpsin[3][3] = {{0.30f, 0.622f, 0.078f},
                                {0.23f, 0.692f, 0.078f},
                                {0.24342268924547819f, 0.20476744424496821f,
                                 0.55180986650955360f}};
constexpr float kBias = 0.0037930732552754493f;

const std::array<float, 256>& SrgbToLinear() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const double v = i / 255.0;
      t[i] = static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return t;
  }();
  return table;
}

// The cube root of v > 0 to float precision: a guess from the exponent bits (within 6 %),
// then two of Halley's steps, which triple the correct digits each; many times quicker than
// std::cbrt, and it vectorises.
float CubeRoot(float v) {
  // A third of the bits, by way of a float: a vector unit has no integer division.
  const auto third = static_cast<std::int32_t>(
      static_cast<float>(std::bit_cast<std::int32_t>(v)) * (1.0f / 3.0f));
  float r = std::bit_cast<float>(third + 709958130);
  for (int step = 0; step < 2; ++step) {
    const float cube = r * r * r;
    r *= (cube + 2.0f * v) / (2.0f * cube + v);
  }
  return r;
}

// One row of linear light to positive XYB.
void XybRow(const float* __restrict r, const float* __restrict g, const float* __restrict b,
            int w, float cbrt_bias, float* __restrict out_x, float* __restrict out_y,
            float* __restrict out_b) {
  for (int x = 0; x < w; ++x) {
    // Linear light is never negative, so each sum is at least the bias.
    const float red = r[x], green = g[x], blue = b[x];
    const float l = CubeRoot(kOpsin[0][0] * red + kOpsin[0][1] * green + kOpsin[0][2] * blue +
                             kBias) - cbrt_bias;
    const float m = CubeRoot(kOpsin[1][0] * red + kOpsin[1][1] * green + kOpsin[1][2] * blue +
                             kBias) - cbrt_bias;
    const float s = CubeRoot(kOpsin[2][0] * red + kOpsin[2][1] * green + kOpsin[2][2] * blue +
                             kBias) - cbrt_bias;
    const float luma = 0.5f * (l + m);
    out_x[x] = 0.5f * (l - m) * 14.0f + 0.42f;
    out_y[x] = luma + 0.01f;
    out_b[x] = (s - luma) + 0.55f;
  }
}

}  // namespace

Planes3 LinearPlanes(const Image& image) {
  const auto& linear = SrgbToLinear();
  Planes3 planes;
  for (FloatPlane& plane : planes) plane = FloatPlane(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* in = image.Row(y);
    float* r = planes[0].Row(y);
    float* g = planes[1].Row(y);
    float* b = planes[2].Row(y);
    for (int x = 0; x < image.width; ++x, in += kBytesPerPixel) {
      r[x] = linear[in[0]];
      g[x] = linear[in[1]];
      b[x] = linear[in[2]];
    }
  }
  return planes;
}

Planes3 HalvedPlanes(const Planes3& linear) {
  const int w = linear[0].width, h = linear[0].height;
  const int half_w = (w + 1) / 2, half_h = (h + 1) / 2;
  Planes3 halved;
  for (int c = 0; c < 3; ++c) {
    halved[c] = FloatPlane(half_w, half_h);
    for (int y = 0; y < half_h; ++y) {
      const float* top = linear[c].Row(2 * y);
      const float* bottom = linear[c].Row(std::min(2 * y + 1, h - 1));
      float* out = halved[c].Row(y);
      for (int x = 0; x < half_w; ++x) {
        const int x1 = std::min(2 * x + 1, w - 1);
        out[x] = 0.25f * (top[2 * x] + top[x1] + bottom[2 * x] + bottom[x1]);
      }
    }
  }
  return halved;
}

void ToPositiveXyb(const Planes3& linear, Planes3& xyb) {
  const int w = linear[0].width, h = linear[0].height;
  for (FloatPlane& plane : xyb) {
    if (plane.width != w || plane.height != h) plane = FloatPlane(w, h);
  }
  const float cbrt_bias = std::cbrt(kBias);
  RunVectorised([&] {
    for (int y = 0; y < h; ++y) {
      XybRow(linear[0].Row(y), linear[1].Row(y), linear[2].Row(y), w, cbrt_bias, xyb[0].Row(y),
             xyb[1].Row(y), xyb[2].Row(y));
    }
  });
}

}  // namespace shrinkwell
