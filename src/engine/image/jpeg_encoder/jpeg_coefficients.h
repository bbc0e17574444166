// Turns an image into the quantised DCT coefficients of a JPEG file, under a JpegPlan.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image.h"
#include "image/jpeg_encoder/jpeg_plan.h"

namespace shrinkwell {

// The quantised coefficients of one image: for each component (Y, Cb, Cr) the blocks that
// hold its samples (libjpeg's width_in_blocks × height_in_blocks), 64 levels each in natural
// order, in rows of blocks top to bottom. The rows are its own, or someone else's (libjpeg's
// coefficient arrays) that outlive it.
class CoefficientImage {
 public:
  using RowStarts = std::int16_t* const*;  // one pointer per block row

  // Rows of its own, not yet written.
  CoefficientImage(int width, int height, ChromaSampling sampling);
  // Rows held elsewhere: rows[c][by] has room for Blocks(c).wide blocks.
  CoefficientImage(int width, int height, ChromaSampling sampling,
                   const RowStarts rows[kComponents]);

  const ComponentBlocks& Blocks(int component) const { return blocks_[component]; }
  std::int16_t* Block(int component, int bx, int by) { return rows_[component][by] + 64 * bx; }
  const std::int16_t* Block(int component, int bx, int by) const {
    return rows_[component][by] + 64 * bx;
  }

 private:
  ComponentBlocks blocks_[kComponents];
  std::vector<std::int16_t*> rows_[kComponents];
  std::vector<std::int16_t, UninitializedAllocator<std::int16_t>> owned_[kComponents];
};

// Colour conversion, chroma sampling, DCT and quantisation as the plan says, into `levels`
// (made for the image's size and the plan's sampling).
void QuantiseImage(const Image& image, const JpegPlan& plan, CoefficientImage& levels);

}  // namespace shrinkwell
