#include "image/codec/image_decoder.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "image/byte_order.h"
#include "image/codec/bmp_decoder.h"
#include "image/codec/gif_decoder.h"
#include "image/codec/heif_decoder.h"
#include "image/codec/jpeg_decoder.h"
#include "image/codec/jxl_decoder.h"
#include "image/codec/png_decoder.h"
#include "image/codec/tiff_decoder.h"
#include "image/codec/webp_decoder.h"
#include "image/decode_bounds.h"

namespace shrinkwell {
namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view magic, std::size_t at = 0) {
  return bytes.size() >= at + magic.size() &&
         std::equal(magic.begin(), magic.end(), bytes.begin() + at,
                    [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

// HEIF and AVIF are ISO media files: an "ftyp" box first, whose major and compatible brands
// say what the file holds. AVIF wins when both are named, as libheif reads either.
ImageFormat SniffIsoMedia(std::span<const std::uint8_t> bytes) {
  if (!StartsWith(bytes, "ftyp", 4) || bytes.size() < 12) return ImageFormat::kUnknown;
  const std::size_t box = Be32(bytes.data());
  const std::size_t end = std::min({box, bytes.size(), std::size_t{256}});
  static constexpr std::array<std::string_view, 8> kHeifBrands = {"heic", "heix", "heim", "heis",
                                                                  "hevc", "hevx", "mif1", "msf1"};
  ImageFormat found = ImageFormat::kUnknown;
  for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {  // major, minor, compatible
    if (StartsWith(bytes, "avif", at) || StartsWith(bytes, "avis", at)) return ImageFormat::kAvif;
    for (std::string_view brand : kHeifBrands) {
      if (StartsWith(bytes, brand, at)) found = ImageFormat::kHeif;
    }
  }
  return found;
}

// "BM" alone is too weak a signature: the DIB header's size must be one that exists.
bool LooksLikeBmp(std::span<const std::uint8_t> bytes) {
  if (!StartsWith(bytes, "BM") || bytes.size() < 18) return false;
  const std::uint32_t size = Le32(&bytes[14]);
  static constexpr std::array<std::uint32_t, 7> kHeaderSizes = {12, 40, 52, 56, 64, 108, 124};
  return std::find(kHeaderSizes.begin(), kHeaderSizes.end(), size) != kHeaderSizes.end();
}

}  // namespace

ImageFormat SniffFormat(std::span<const std::uint8_t> bytes) {
  if (StartsWith(bytes, "\xFF\xD8\xFF")) return ImageFormat::kJpeg;
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) return ImageFormat::kPng;
  if (StartsWith(bytes, "RIFF") && StartsWith(bytes, "WEBP", 8)) return ImageFormat::kWebp;
  if (StartsWith(bytes, std::string_view("II*\0", 4)) ||
      StartsWith(bytes, std::string_view("MM\0*", 4)) ||
      StartsWith(bytes, std::string_view("II+\0", 4)) ||
      StartsWith(bytes, std::string_view("MM\0+", 4))) {
    return ImageFormat::kTiff;
  }
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return ImageFormat::kGif;
  if (LooksLikeBmp(bytes)) return ImageFormat::kBmp;
  if (LooksLikeJxl(bytes)) return ImageFormat::kJxl;
  return SniffIsoMedia(bytes);
}

namespace {

std::unique_ptr<ImageDecoder> OpenDecoderFor(ImageFormat format,
                                             std::span<const std::uint8_t> bytes,
                                             std::string& error) {
  switch (format) {
    case ImageFormat::kJpeg:
      return OpenJpegDecoder(bytes, error);
    case ImageFormat::kPng:
      return OpenPngDecoder(bytes, error);
    case ImageFormat::kWebp:
      return OpenWebpDecoder(bytes, error);
    case ImageFormat::kTiff:
      return OpenTiffDecoder(bytes, error);
    case ImageFormat::kBmp:
      return OpenBmpDecoder(bytes, error);
    case ImageFormat::kGif:
      return OpenGifDecoder(bytes, error);
    case ImageFormat::kHeif:
    case ImageFormat::kAvif:
      return OpenHeifDecoder(bytes, error);
    case ImageFormat::kJxl:
      return OpenJxlDecoder(bytes, error);
    case ImageFormat::kUnknown:
      break;
  }
  error = "not an image format we read";
  return nullptr;
}

}  // namespace

std::unique_ptr<ImageDecoder> OpenImageDecoder(std::span<const std::uint8_t> bytes,
                                               std::string& error) {
  const ImageFormat format = SniffFormat(bytes);
  std::unique_ptr<ImageDecoder> decoder = OpenDecoderFor(format, bytes, error);
  // JPEG and PNG decoders hold their data to exact lower bounds of their own; the other
  // formats can code a pixel in next to no bits and get the general bound.
  if (decoder && format != ImageFormat::kJpeg && format != ImageFormat::kPng &&
      !PlausibleForFileSize(bytes.size(), static_cast<std::uint64_t>(decoder->Info().width),
                            static_cast<std::uint64_t>(decoder->Info().height))) {
    error = "file too small for the image it declares";
    return nullptr;
  }
  return decoder;
}

bool ImageDecoder::ReadRows(RowSink& sink, int min_width, int min_height, std::string& error) {
  const std::unique_ptr<ColourConverter> converter = MakeSrgbConverter(info_.icc_profile, layout_);
  if (!converter) return DecodeRows(sink, min_width, min_height, error);
  SrgbSink srgb(*converter, sink);
  return DecodeRows(srgb, min_width, min_height, error);
}

}  // namespace shrinkwell
