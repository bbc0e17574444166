// Brings decoded rows into sRGB before anything else sees them: with lcms2 when the file
// embeds an ICC profile (Display P3 from phones, Adobe RGB, a printer's CMYK, grey), by the
// usual formula for CMYK without one. Outputs carry no profile, so a photo whose colours
// were not converted would look washed out or shifted wherever it is shown.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "image/row_sink.h"

namespace shrinkwell {

// How a format decoder lays out the four bytes of a pixel before conversion.
enum class PixelLayout {
  kRgbx,          // R G B X; a grey image as R = G = B
  kCmyk,          // C M Y K, 0 = no ink
  kInvertedCmyk,  // C M Y K, 255 = no ink: Adobe's convention in JPEG files
};

// The white point and primaries of an RGB colour space, as CIE xy.
struct Chromaticities {
  double white_x, white_y;
  double red_x, red_y, green_x, green_y, blue_x, blue_y;
};

// An ICC profile of an RGB space with these chromaticities and the sRGB tone curve, for files
// that name their colours by primaries instead of embedding a profile (AVIF, HEIF "nclx").
// Empty when lcms2 cannot make it.
std::vector<std::uint8_t> MakeRgbProfile(const Chromaticities& space);

// Turns rows of one layout and profile into sRGB RGBX. Not shared between threads.
class ColourConverter {
 public:
  virtual ~ColourConverter() = default;
  virtual void Convert(const std::uint8_t* in, std::uint8_t* rgbx, int width) noexcept = 0;
};

// The converter for rows of `layout` in the colours of `icc`. A profile that lcms2 cannot
// read, or whose colour space does not fit the layout, is ignored, as if the file had none.
// Answers nullptr when the rows are sRGB RGBX already: layout kRgbx without a profile, or
// with one that maps sRGB to itself (most cameras embed sRGB), so they cost nothing.
std::unique_ptr<ColourConverter> MakeSrgbConverter(std::span<const std::uint8_t> icc,
                                                   PixelLayout layout);

// Converts every row before handing it on.
class SrgbSink final : public RowSink {
 public:
  SrgbSink(ColourConverter& converter, RowSink& next) : converter_(converter), next_(next) {}
  void Begin(int width, int height) override {
    row_.assign(static_cast<std::size_t>(width) * 4, 255);
    width_ = width;
    next_.Begin(width, height);
  }
  void PushRow(const std::uint8_t* in) noexcept override {
    converter_.Convert(in, row_.data(), width_);
    next_.PushRow(row_.data());
  }

 private:
  ColourConverter& converter_;
  RowSink& next_;
  std::vector<std::uint8_t> row_;
  int width_ = 0;
};

}  // namespace shrinkwell
