// The samples a JPEG encoder transforms: an RGBX image as Y, Cb and Cr planes, one row of
// MCUs at a time, the way libjpeg's compressor would prepare them.
#pragma once

#include <optional>
#include <vector>

#include "image/image.h"
#include "image/jpeg_encoder/jpeg_chroma_planes.h"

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

// Converts RGB to YCbCr with the JFIF matrix in single precision, replicates the last
// column and row out to whole MCUs, and centres every sample on 0 (level shift). Luma (and
// 4:4:4 chroma) is held one MCU row at a time; 4:2:0 chroma is held whole (ChromaPlanes),
// averaged over 2×2 pixels as the rows go by and sharpened `sharpening` times once all are
// in. The image is read once.
class McuRowSamples {
 public:
  McuRowSamples(const Image& image, ChromaSampling sampling, int sharpening = 0);

  int mcu_rows() const { return mcu_rows_; }
  const ComponentBlocks& Blocks(int component) const { return blocks_[component]; }

  // Prepares MCU row `row` (0 ≤ row < mcu_rows()), in order.
  void Load(int row);
  // Whether `component`'s blocks come with the loaded row (Y, and 4:4:4 chroma), or only
  // after the last row (4:2:0 chroma).
  bool InRow(int component) const { return component == 0 || !chroma_.has_value(); }
  // The top-left sample of block (`bx`, `by`) of `component`, `by` counting the block rows
  // within the loaded MCU row, or over the whole image when !InRow(component); rows
  // Stride() floats apart.
  const float* Block(int component, int bx, int by) const;
  int Stride(int component) const;

 private:
  const Image& image_;
  int sharpening_;
  int mcu_height_ = 0;  // pixel rows of an MCU
  int mcu_rows_ = 0;
  int luma_stride_ = 0;  // padded width of the Y plane (and of 4:4:4 chroma)
  ComponentBlocks blocks_[kComponents];
  std::vector<float> planes_[kComponents];  // one MCU row; chroma only for 4:4:4
  std::vector<float> full_chroma_;          // two full-resolution rows of Cb and Cr (4:2:0)
  std::optional<ChromaPlanes> chroma_;      // 4:2:0
};

}  // namespace shrinkwell
