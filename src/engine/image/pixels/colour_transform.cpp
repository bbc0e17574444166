// lcms2 reports failures by return values (its error log handler only records them), so
// nothing here jumps or throws; a profile it cannot use simply leaves the colours as they are.
#include "image/pixels/colour_transform.h"

#include <lcms2.h>

#include <cstdlib>

#include "image/image.h"

namespace shrinkwell {
namespace {

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using UniqueProfile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using UniqueTransform = std::unique_ptr<void, TransformDeleter>;

// A grey profile describes the first byte; the other three are carried along untouched.
constexpr cmsUInt32Number kGrayInRgbx =
    COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);

// Without a profile, CMYK ink is subtracted from white: the formula every viewer uses.
class PlainCmykConverter final : public ColourConverter {
 public:
  explicit PlainCmykConverter(bool inverted) : inverted_(inverted) {}
  void Convert(const std::uint8_t* in, std::uint8_t* rgbx, int width) noexcept override {
    const unsigned flip = inverted_ ? 0 : 255;  // to "255 = no ink"
    for (int x = 0; x < width; ++x, in += 4, rgbx += 4) {
      const unsigned k = in[3] ^ flip;
      for (int c = 0; c < 3; ++c)
        rgbx[c] = static_cast<std::uint8_t>(((in[c] ^ flip) * k + 127) / 255);
      rgbx[3] = 255;
    }
  }

 private:
  bool inverted_;
};

class LcmsConverter final : public ColourConverter {
 public:
  explicit LcmsConverter(UniqueTransform transform) : transform_(std::move(transform)) {}
  void Convert(const std::uint8_t* in, std::uint8_t* rgbx, int width) noexcept override {
    cmsDoTransform(transform_.get(), in, rgbx, static_cast<cmsUInt32Number>(width));
  }

 private:
  UniqueTransform transform_;
};

// The lcms2 input format for rows of `layout` described by a profile of `space`; 0 when the
// two do not fit together.
cmsUInt32Number InputFormat(cmsColorSpaceSignature space, PixelLayout layout) {
  switch (layout) {
    case PixelLayout::kRgbx:
      if (space == cmsSigRgbData) return TYPE_RGBA_8;
      if (space == cmsSigGrayData) return kGrayInRgbx;
      return 0;
    case PixelLayout::kCmyk:
      return space == cmsSigCmykData ? TYPE_CMYK_8 : 0;
    case PixelLayout::kInvertedCmyk:
      return space == cmsSigCmykData ? TYPE_CMYK_8_REV : 0;
  }
  return 0;
}

// True when an RGB transform changes no colour of a 16-step grid by more than one level.
bool MapsSrgbToItself(void* transform) {
  constexpr int kSteps = 16;
  std::vector<std::uint8_t> in(kSteps * kSteps * kSteps * 4, 255);
  for (int i = 0; i < kSteps * kSteps * kSteps; ++i) {
    in[i * 4 + 0] = static_cast<std::uint8_t>((i % kSteps) * 17);
    in[i * 4 + 1] = static_cast<std::uint8_t>((i / kSteps % kSteps) * 17);
    in[i * 4 + 2] = static_cast<std::uint8_t>((i / kSteps / kSteps) * 17);
  }
  std::vector<std::uint8_t> out(in.size(), 255);
  cmsDoTransform(transform, in.data(), out.data(), kSteps * kSteps * kSteps);
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (std::abs(in[i] - out[i]) > 1) return false;
  }
  return true;
}

UniqueTransform MakeTransform(std::span<const std::uint8_t> icc, PixelLayout layout,
                              cmsUInt32Number& input_format) {
  if (icc.empty() || icc.size() > kMaxIccBytes) return nullptr;
  UniqueProfile source(cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
  if (!source) return nullptr;
  const cmsProfileClassSignature device_class = cmsGetDeviceClass(source.get());
  if (device_class == cmsSigLinkClass || device_class == cmsSigAbstractClass ||
      device_class == cmsSigNamedColorClass) {
    return nullptr;
  }
  input_format = InputFormat(cmsGetColorSpace(source.get()), layout);
  if (input_format == 0) return nullptr;
  UniqueProfile srgb(cmsCreate_sRGBProfile());
  if (!srgb) return nullptr;
  return UniqueTransform(cmsCreateTransform(source.get(), input_format, srgb.get(), TYPE_RGBA_8,
                                            INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION));
}

}  // namespace

std::vector<std::uint8_t> MakeRgbProfile(const Chromaticities& space) {
  const cmsCIExyY white = {space.white_x, space.white_y, 1.0};
  const cmsCIExyYTRIPLE primaries = {{space.red_x, space.red_y, 1.0},
                                     {space.green_x, space.green_y, 1.0},
                                     {space.blue_x, space.blue_y, 1.0}};
  // The sRGB curve: a 2.4 power with a linear toe (IEC 61966-2-1).
  const cmsFloat64Number parameters[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  struct CurveDeleter {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
  };
  const std::unique_ptr<cmsToneCurve, CurveDeleter> curve(
      cmsBuildParametricToneCurve(nullptr, 4, parameters));
  std::vector<std::uint8_t> icc;
  if (!curve) return icc;
  cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
  const UniqueProfile profile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsUInt32Number size = 0;
  if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0) return icc;
  icc.resize(size);
  if (!cmsSaveProfileToMem(profile.get(), icc.data(), &size)) icc.clear();
  return icc;
}

std::unique_ptr<ColourConverter> MakeSrgbConverter(std::span<const std::uint8_t> icc,
                                                   PixelLayout layout) {
  cmsUInt32Number input_format = 0;
  UniqueTransform transform = MakeTransform(icc, layout, input_format);
  if (transform) {
    if (input_format == TYPE_RGBA_8 && MapsSrgbToItself(transform.get())) return nullptr;
    return std::make_unique<LcmsConverter>(std::move(transform));
  }
  if (layout == PixelLayout::kRgbx) return nullptr;
  return std::make_unique<PlainCmykConverter>(layout == PixelLayout::kInvertedCmyk);
}

}  // namespace shrinkwell
