#include "image/jpeg_encoder/jpeg_samples.h"

#include "image/jpeg_encoder/jpeg_ycbcr_rows.h"

namespace shrinkwell {
namespace {

int DivideRoundingUp(int a, int b) { return (a + b - 1) / b; }

}  // namespace

ComponentBlocks BlocksOf(int width, int height, ChromaSampling sampling, int component) {
  if (sampling == ChromaSampling::k444)
    return {DivideRoundingUp(width, 8), DivideRoundingUp(height, 8), 1};
  if (component == 0) return {DivideRoundingUp(width, 8), DivideRoundingUp(height, 8), 2};
  return {DivideRoundingUp(width, 16), DivideRoundingUp(height, 16), 1};
}

McuRowSamples::McuRowSamples(const Image& image, ChromaSampling sampling, int sharpening)
    : image_(image), sharpening_(sharpening) {
  mcu_height_ = sampling == ChromaSampling::k420 ? 16 : 8;
  mcu_rows_ = DivideRoundingUp(image.height, mcu_height_);
  luma_stride_ = DivideRoundingUp(image.width, mcu_height_) * mcu_height_;
  for (int c = 0; c < kComponents; ++c)
    blocks_[c] = BlocksOf(image.width, image.height, sampling, c);
  planes_[0].resize(static_cast<std::size_t>(luma_stride_) * mcu_height_);
  if (sampling == ChromaSampling::k420) {
    full_chroma_.resize(static_cast<std::size_t>(luma_stride_) * 4);
    chroma_.emplace(luma_stride_ / 2, mcu_rows_ * 8);
  } else {
    for (int c = 1; c < kComponents; ++c)
      planes_[c].resize(static_cast<std::size_t>(luma_stride_) * mcu_height_);
  }
}

void McuRowSamples::Load(int row) {
  const std::size_t stride = static_cast<std::size_t>(luma_stride_);
  for (int i = 0; i < mcu_height_; ++i) {
    const int y = row * mcu_height_ + i;
    float* luma = planes_[0].data() + i * stride;
    if (!chroma_.has_value()) {
      ConvertRowToYcbcr(image_, y, luma_stride_, luma, planes_[1].data() + i * stride,
                        planes_[2].data() + i * stride);
      continue;
    }
    // 4:2:0: rows in pairs, each pair one row of the chroma planes.
    float* cb = full_chroma_.data() + (i % 2) * stride;
    float* cr = full_chroma_.data() + (2 + i % 2) * stride;
    ConvertRowToYcbcr(image_, y, luma_stride_, luma, cb, cr);
    if (i % 2 == 1) {
      const float* top = full_chroma_.data();
      chroma_->Average(y / 2, top, top + stride, top + 2 * stride, top + 3 * stride);
    }
  }
  if (chroma_.has_value() && row == mcu_rows_ - 1 && sharpening_ > 0) chroma_->Sharpen(sharpening_);
}

const float* McuRowSamples::Block(int component, int bx, int by) const {
  if (!InRow(component)) return chroma_->Row(component - 1, by * 8) + bx * 8;
  return planes_[component].data() + static_cast<std::size_t>(by) * 8 * luma_stride_ + bx * 8;
}

int McuRowSamples::Stride(int component) const {
  return InRow(component) ? luma_stride_ : chroma_->width();
}

}  // namespace shrinkwell
