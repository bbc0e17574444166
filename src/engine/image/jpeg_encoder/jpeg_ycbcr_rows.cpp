#include "image/jpeg_encoder/jpeg_ycbcr_rows.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace shrinkwell {
namespace {

// Pixels converted in one step: a constant trip count lets g++ -O2 turn the loops into SIMD
// code.
constexpr int kGroup = 8;

// The R, G and B of `count` pixels, read as 32-bit words (which vectorise where bytes four
// apart do not).
template <int kCount>
struct PixelChannels {
  float r[kCount], g[kCount], b[kCount];

  explicit PixelChannels(const std::uint8_t* rgbx) {
    constexpr bool kLittle = std::endian::native == std::endian::little;
    constexpr int kR = kLittle ? 0 : 24, kG = kLittle ? 8 : 16, kB = kLittle ? 16 : 8;
    std::uint32_t words[kCount];
    std::memcpy(words, rgbx, sizeof words);
    for (int i = 0; i < kCount; ++i) {
      r[i] = static_cast<float>(static_cast<std::int32_t>((words[i] >> kR) & 0xFF));
      g[i] = static_cast<float>(static_cast<std::int32_t>((words[i] >> kG) & 0xFF));
      b[i] = static_cast<float>(static_cast<std::int32_t>((words[i] >> kB) & 0xFF));
    }
  }
};

template <int kCount>
void ConvertLuma(const std::uint8_t* rgbx, float* __restrict luma) {
  const PixelChannels<kCount> p(rgbx);
  for (int i = 0; i < kCount; ++i)
    luma[i] = 0.299f * p.r[i] + 0.587f * p.g[i] + 0.114f * p.b[i] - 128.0f;
}

template <int kCount>
void ConvertChroma(const std::uint8_t* rgbx, float* __restrict cb, float* __restrict cr) {
  const PixelChannels<kCount> p(rgbx);
  for (int i = 0; i < kCount; ++i) {
    cb[i] = -0.168735892f * p.r[i] - 0.331264108f * p.g[i] + 0.5f * p.b[i];
    cr[i] = 0.5f * p.r[i] - 0.418687589f * p.g[i] - 0.081312411f * p.b[i];
  }
}

}  // namespace

void ConvertRowToYcbcr(const Image& image, int y, int stride, float* luma, float* cb, float* cr) {
  const std::uint8_t* rgbx = image.Row(std::min(y, image.height - 1));
  const int width = image.width;
  const int whole = width / kGroup * kGroup;
  if (luma != nullptr) {
    for (int x = 0; x < whole; x += kGroup) ConvertLuma<kGroup>(rgbx + 4 * x, luma + x);
    for (int x = whole; x < width; ++x) ConvertLuma<1>(rgbx + 4 * x, luma + x);
  }
  if (cb != nullptr) {
    for (int x = 0; x < whole; x += kGroup) ConvertChroma<kGroup>(rgbx + 4 * x, cb + x, cr + x);
    for (int x = whole; x < width; ++x) ConvertChroma<1>(rgbx + 4 * x, cb + x, cr + x);
  }
  for (float* plane : {luma, cb, cr})
    if (plane != nullptr) std::fill(plane + width, plane + stride, plane[width - 1]);
}

}  // namespace shrinkwell
