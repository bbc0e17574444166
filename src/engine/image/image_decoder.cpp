/*
 * Chooses a decoder by the file's leading bytes, not by its name. OpenImageDecoder switches on
 * what SniffFormat finds and passes the bytes and `error` on to that codec's opener, whose result
 * it returns unchanged.
 */
#include "image_decoder.h"

#include <algorithm>
#include <array>

#include "jpeg_decoder.h"
#include "png_decoder.h"

namespace shrinkwell {

ImageFormat SniffFormat(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 3> kJpeg = {0xFF, 0xD8, 0xFF};
  static constexpr std::array<std::uint8_t, 8> kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto starts_with = [&](const auto& magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
  };
  if (starts_with(kJpeg)) return ImageFormat::kJpeg;
  if (starts_with(kPng)) return ImageFormat::kPng;
  return ImageFormat::kUnknown;
}

std::unique_ptr<ImageDecoder> OpenImageDecoder(std::span<const std::uint8_t> bytes,
                                               std::string& error) {
  switch (SniffFormat(bytes)) {
    case ImageFormat::kJpeg:
      return OpenJpegDecoder(bytes, error);
    case ImageFormat::kPng:
      return OpenPngDecoder(bytes, error);
    case ImageFormat::kUnknown:
      break;
  }
  // Input shorter than a signature, an empty file included, also sniffs as kUnknown and ends here
  // with a null decoder.
  error = "not a JPEG or PNG image";
  return nullptr;
}

}  // namespace shrinkwell
