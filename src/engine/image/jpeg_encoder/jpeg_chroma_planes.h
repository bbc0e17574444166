// The two chroma planes of a 4:2:0 JPEG, whole: Cb and Cr averaged over 2×2 pixels, then
// (optionally) corrected for the blur that a decoder's upsampling adds.
#pragma once

#include <vector>

#include "image/image.h"

namespace shrinkwell {

// Planes of `width` × `height` samples, filled a row at a time from full-resolution rows
// (level-shifted chroma, edges already replicated), then optionally sharpened.
class ChromaPlanes {
 public:
  ChromaPlanes(int width, int height);

  int width() const { return width_; }
  // Row `y` of plane 0 (Cb) or 1 (Cr).
  const float* Row(int plane, int y) const {
    return planes_[plane].data() + static_cast<std::size_t>(y) * width_;
  }

  // Sets row `y` of both planes to the 2×2 means of two full-resolution rows of each
  // (2 · width samples a row).
  void Average(int y, const float* cb_top, const float* cb_bottom, const float* cr_top,
               const float* cr_bottom);

  // Once every row is set: sharpens each plane so that the fancy (triangle) upsampling of
  // libjpeg's decoder lands nearer the full-resolution chroma. c ← c + (c₀ − B c), `passes`
  // times, where c₀ is the box average and B = b ⊗ b, b = [1/8, 3/4, 1/8], is what fancy
  // upsampling followed by a 2×2 box average does to a plane (edges repeated, as the
  // upsampler repeats them).
  void Sharpen(int passes);

 private:
  int width_;
  int height_;
  std::vector<float> planes_[2];
};

}  // namespace shrinkwell
