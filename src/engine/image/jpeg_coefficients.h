// Turns an image into the quantised DCT coefficients of a JPEG file, under a JpegPlan.
#pragma once

#include <cstdint>
#include <vector>

#include "image.h"
#include "jpeg_plan.h"

namespace shrinkwell {

// The quantised coefficients of one image: for each component (Y, Cb, Cr) the blocks that
// hold its samples (libjpeg's width_in_blocks × height_in_blocks), 64 levels each in natural
// order, block rows top to bottom.
class CoefficientImage {
 public:
  CoefficientImage(int width, int height, ChromaSampling sampling);

  int width() const { return width_; }
  int height() const { return height_; }
  ChromaSampling sampling() const { return sampling_; }
  const ComponentBlocks& Blocks(int component) const { return blocks_[component]; }
  std::int16_t* Block(int component, int bx, int by) {
    return levels_[component].data() + Index(component, bx, by);
  }
  const std::int16_t* Block(int component, int bx, int by) const {
    return levels_[component].data() + Index(component, bx, by);
  }

 private:
  std::size_t Index(int component, int bx, int by) const {
    return (static_cast<std::size_t>(by) * blocks_[component].wide + bx) * 64;
  }

  int width_;
  int height_;
  ChromaSampling sampling_;
  ComponentBlocks blocks_[kComponents];
  std::vector<std::int16_t> levels_[kComponents];
};

// Colour conversion, chroma sampling, DCT and quantisation as the plan says.
CoefficientImage QuantiseImage(const Image& image, const JpegPlan& plan);

}  // namespace shrinkwell
