#include "image/codec/image_encoder.h"

#include <algorithm>
#include <array>

#include "image/codec/bmp_encoder.h"
#include "image/codec/heif_encoder.h"
#include "image/codec/jxl_encoder.h"
#include "image/codec/png_encoder.h"
#include "image/codec/tiff_encoder.h"
#include "image/codec/webp_encoder.h"
#include "image/jpeg_encoder/jpeg_encoder.h"

namespace shrinkwell {
namespace {

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

// The quality handed to the WebP or HEIF encoder: 0 leaves it at the encoder's own default.
int LossyQuality(ImageFormat format, const EncodeSettings& settings) {
  if (settings.quality > 0 || !settings.chosen_format) return settings.quality;
  if (format == ImageFormat::kWebp) return kWebpDefaultQuality;
  if (format == ImageFormat::kAvif) return kAvifDefaultQuality;
  return 0;
}

}  // namespace

ImageFormat EncoderForPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return ImageFormat::kUnknown;
  const std::string_view extension = name.substr(dot);
  struct Claim {
    std::string_view extension;
    ImageFormat format;
  };
  // ".mpo": a multi-picture file is JPEG bytes, its further pictures after the first's; the
  // output carries those it can (a stereo pair's other eye) behind a new index.
  static constexpr std::array<Claim, 14> kClaims = {{{".jpg", ImageFormat::kJpeg},
                                                     {".jpeg", ImageFormat::kJpeg},
                                                     {".jpe", ImageFormat::kJpeg},
                                                     {".jfif", ImageFormat::kJpeg},
                                                     {".mpo", ImageFormat::kJpeg},
                                                     {".png", ImageFormat::kPng},
                                                     {".webp", ImageFormat::kWebp},
                                                     {".tif", ImageFormat::kTiff},
                                                     {".tiff", ImageFormat::kTiff},
                                                     {".bmp", ImageFormat::kBmp},
                                                     {".heic", ImageFormat::kHeif},
                                                     {".heif", ImageFormat::kHeif},
                                                     {".avif", ImageFormat::kAvif},
                                                     {".jxl", ImageFormat::kJxl}}};
  for (const Claim& claim : kClaims) {
    if (!EqualsAsciiNoCase(extension, claim.extension)) continue;
    const bool heif = claim.format == ImageFormat::kHeif || claim.format == ImageFormat::kAvif;
    return heif && !HeifEncoderAvailable(claim.format) ? ImageFormat::kUnknown : claim.format;
  }
  return ImageFormat::kUnknown;
}

bool EncodeImage(const Image& image, ImageFormat format, std::vector<std::uint8_t>& out,
                 std::string& error, const EncodeSettings& settings) {
  // An encode not yet begun is not begun at all; the one way to spare a HEIF or AVIF encode.
  if (settings.stop && settings.stop()) {
    error = "encoding abandoned: the run was stopped";
    return false;
  }
  switch (format) {
    case ImageFormat::kJpeg: {
      JpegPlan plan =
          PlanJpeg(settings.quality > 0 ? settings.quality : kJpegQuality, settings.max_effort);
      if (!settings.progressive) plan.scan_layouts = {ScanLayout::kSequential};
      if (settings.full_chroma) {
        plan.sampling = ChromaSampling::k444;
        plan.chroma_sharpening = 0;  // it corrects what 2×2 means take away
      }
      return EncodeJpeg(image, plan, out, error, settings.stop);
    }
    case ImageFormat::kPng:
      return EncodePng(image, out, error);
    case ImageFormat::kWebp:
      return EncodeWebp(image, LossyQuality(format, settings), out, error, settings.stop);
    case ImageFormat::kTiff:
      return EncodeTiff(image, out, error);
    case ImageFormat::kBmp:
      return EncodeBmp(image, out, error);
    case ImageFormat::kHeif:
    case ImageFormat::kAvif:
      return EncodeHeif(image, format, LossyQuality(format, settings), out, error,
                        settings.metadata);
    case ImageFormat::kJxl:
      return EncodeJxl(image, settings.quality, settings.max_effort, out, error,
                       settings.metadata);
    case ImageFormat::kGif:
    case ImageFormat::kUnknown:
      break;
  }
  error = "no encoder for this extension";
  return false;
}

}  // namespace shrinkwell
