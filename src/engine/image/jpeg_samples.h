// The samples a JPEG encoder transforms: an RGBX image as Y, Cb and Cr planes, one row of
// MCUs at a time, the way libjpeg's compressor would prepare them.
#pragma once

#include <vector>

#include "image.h"

namespace shrinkwell {

// How the two chroma planes are sampled: at half the resolution both ways (4:2:0), or at
// full resolution (4:4:4).
enum class ChromaSampling { k420, k444 };

inline constexpr int kComponents = 3;  // Y, Cb, Cr

// Blocks of one component over the whole image (libjpeg's width_in_blocks and
// height_in_blocks: the component's own samples, rounded up to whole blocks).
struct ComponentBlocks {
  int wide = 0;
  int high = 0;
  int per_mcu = 1;  // blocks of this component along each side of an MCU
};

// The blocks of `component` for an image of width × height.
ComponentBlocks BlocksOf(int width, int height, ChromaSampling sampling, int component);

// Converts RGB to YCbCr with the JFIF matrix in single precision, averages chroma over 2×2
// pixels for 4:2:0, replicates the last column and row out to whole MCUs, and centres every
// sample on 0 (level shift). Holds one MCU row: 16 pixel rows for 4:2:0, 8 for 4:4:4.
class McuRowSamples {
 public:
  McuRowSamples(const Image& image, ChromaSampling sampling);

  ChromaSampling sampling() const { return sampling_; }
  int mcu_rows() const { return mcu_rows_; }
  const ComponentBlocks& Blocks(int component) const { return blocks_[component]; }

  // Prepares MCU row `row` (0 ≤ row < mcu_rows()).
  void Load(int row);
  // The top-left sample of block (`bx`, `by`) of `component` in the loaded row, `by`
  // counting the component's block rows within the MCU row.
  const float* Block(int component, int bx, int by) const;
  int Stride(int component) const { return component == 0 ? luma_stride_ : chroma_stride_; }

 private:
  void ConvertRow(int y, float* luma, float* cb, float* cr) const;

  const Image& image_;
  ChromaSampling sampling_;
  int mcu_rows_ = 0;
  int luma_stride_ = 0;    // padded width of the Y plane
  int chroma_stride_ = 0;  // padded width of the Cb and Cr planes
  ComponentBlocks blocks_[kComponents];
  std::vector<float> planes_[kComponents];
  std::vector<float> full_chroma_;  // two full-resolution rows of Cb and of Cr (4:2:0)
};

}  // namespace shrinkwell
