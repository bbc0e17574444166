/*
 * Turns an RGB image into the float sample planes a JPEG encoder transforms, one row of MCUs at a
 * time. The constructor sizes the buffers for a single row, Load fills them through ConvertRow,
 * and Block points into them. Each Load overwrites the last, so a row's blocks must be used before
 * the next is loaded.
 */
#include "jpeg_samples.h"

#include <algorithm>

namespace shrinkwell {
namespace {

int DivideRoundingUp(int a, int b) { return (a + b - 1) / b; }

}  // namespace

ComponentBlocks BlocksOf(int width, int height, ChromaSampling sampling, int component) {
  if (sampling == ChromaSampling::k444)
    return {DivideRoundingUp(width, 8), DivideRoundingUp(height, 8), 1};
  if (component == 0) return {DivideRoundingUp(width, 8), DivideRoundingUp(height, 8), 2};
  // Counts cover the image, not whole MCUs: at 4:2:0 a width of 17 gives 3 luma blocks across and
  // 2 chroma, while the luma buffer is 32 samples wide, room for 4 blocks.
  return {DivideRoundingUp(width, 16), DivideRoundingUp(height, 16), 1};
}

McuRowSamples::McuRowSamples(const Image& image, ChromaSampling sampling)
    : image_(image), sampling_(sampling) {
  const int mcu = sampling == ChromaSampling::k420 ? 16 : 8;
  mcu_rows_ = DivideRoundingUp(image.height, mcu);
  luma_stride_ = DivideRoundingUp(image.width, mcu) * mcu;
  chroma_stride_ = sampling == ChromaSampling::k420 ? luma_stride_ / 2 : luma_stride_;
  for (int c = 0; c < kComponents; ++c)
    blocks_[c] = BlocksOf(image.width, image.height, sampling, c);
  planes_[0].resize(static_cast<std::size_t>(luma_stride_) * mcu);
  for (int c = 1; c < kComponents; ++c)
    planes_[c].resize(static_cast<std::size_t>(chroma_stride_) * 8);
  // Two full-width lines of Cb, then two of Cr, waiting to be averaged.
  if (sampling == ChromaSampling::k420)
    full_chroma_.resize(static_cast<std::size_t>(luma_stride_) * 4);
}

void McuRowSamples::ConvertRow(int y, float* luma, float* cb, float* cr) const {
  // Lines below the image repeat its last one, which fills up the final MCU row; the image must
  // have at least one line and one column.
  const std::uint8_t* rgbx = image_.Row(std::min(y, image_.height - 1));
  const int width = image_.width;
  for (int x = 0; x < width; ++x) {
    const float r = rgbx[4 * x], g = rgbx[4 * x + 1], b = rgbx[4 * x + 2];
    // Samples are centred on zero as the DCT expects: white gives luma 127, and any grey gives
    // chroma 0 because each chroma row's weights cancel out.
    luma[x] = 0.299f * r + 0.587f * g + 0.114f * b - 128.0f;
    cb[x] = -0.168735892f * r - 0.331264108f * g + 0.5f * b;
    cr[x] = 0.5f * r - 0.418687589f * g - 0.081312411f * b;
  }
  // Repeating the last pixel up to the stride avoids a false edge in the padded blocks.
  std::fill(luma + width, luma + luma_stride_, luma[width - 1]);
  std::fill(cb + width, cb + luma_stride_, cb[width - 1]);
  std::fill(cr + width, cr + luma_stride_, cr[width - 1]);
}

void McuRowSamples::Load(int row) {
  if (sampling_ == ChromaSampling::k444) {
    for (int i = 0; i < 8; ++i) {
      const std::size_t offset = static_cast<std::size_t>(i) * luma_stride_;
      ConvertRow(row * 8 + i, planes_[0].data() + offset, planes_[1].data() + offset,
                 planes_[2].data() + offset);
    }
    return;
  }
  float* cb = full_chroma_.data();
  float* cr = cb + 2 * luma_stride_;
  for (int i = 0; i < 16; i += 2) {
    float* luma = planes_[0].data() + static_cast<std::size_t>(i) * luma_stride_;
    ConvertRow(row * 16 + i, luma, cb, cr);
    ConvertRow(row * 16 + i + 1, luma + luma_stride_, cb + luma_stride_, cr + luma_stride_);
    const std::size_t out = static_cast<std::size_t>(i / 2) * chroma_stride_;
    for (int x = 0; x < chroma_stride_; ++x) {
      const int l = 2 * x, s = luma_stride_;
      // Each chroma sample is the mean of a 2x2 square: x = 3 takes columns 6 and 7 of both lines.
      planes_[1][out + x] = 0.25f * (cb[l] + cb[l + 1] + cb[s + l] + cb[s + l + 1]);
      planes_[2][out + x] = 0.25f * (cr[l] + cr[l + 1] + cr[s + l] + cr[s + l + 1]);
    }
  }
}

const float* McuRowSamples::Block(int component, int bx, int by) const {
  const int stride = Stride(component);
  // `by` counts within the loaded row, not the image: 0 or 1 for 4:2:0 luma, otherwise 0. The
  // block's lines lie `stride` floats apart.
  return planes_[component].data() + static_cast<std::size_t>(by) * 8 * stride + bx * 8;
}

}  // namespace shrinkwell
