// Opens an image file held in memory, by its content (never by its name), and decodes it
// row by row into a RowSink.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "image/image.h"
#include "image/pixels/colour_transform.h"
#include "image/row_sink.h"

namespace shrinkwell {

// The format named by the file's leading bytes.
ImageFormat SniffFormat(std::span<const std::uint8_t> bytes);

class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  const ImageInfo& Info() const { return info_; }
  // Decodes every row into `sink` as sRGB RGBX: the embedded profile, if any, has been
  // applied. A decoder may deliver a smaller image than the stored one, but never one with a
  // side below `min_width` × `min_height` (stored orientation); 0 × 0 asks for the full
  // size. Answers false, with a reason in `error`, when the data cannot be decoded whole.
  // Call at most once.
  bool ReadRows(RowSink& sink, int min_width, int min_height, std::string& error);

 protected:
  // The format's own decoding, under the contract of ReadRows, with rows in `layout_` and
  // the colours of `info_.icc_profile`.
  virtual bool DecodeRows(RowSink& sink, int min_width, int min_height, std::string& error) = 0;

  ImageInfo info_;
  PixelLayout layout_ = PixelLayout::kRgbx;
};

// Reads the header. Answers nullptr, with a reason in `error`, for data that is not a
// supported image, a damaged header, an image beyond kMaxPixels, or one larger than the
// file could hold (see decode_bounds.h). `bytes` must outlive the decoder.
std::unique_ptr<ImageDecoder> OpenImageDecoder(std::span<const std::uint8_t> bytes,
                                               std::string& error);

}  // namespace shrinkwell
