/*
 * Maps an output path to a format and hands the image to that format's encoder. The two steps are
 * separate: EncoderForPath looks only at the text of the path, and EncodeImage trusts the format
 * it is given.
 */
#include "image_encoder.h"

#include <algorithm>
#include <array>

#include "jpeg_encoder.h"
#include "png_encoder.h"

namespace shrinkwell {
namespace {

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

ImageFormat EncoderForPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // Drops the directories first, so that a dot in one isn't taken for an extension: "a.b/photo"
  // gives kUnknown.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return ImageFormat::kUnknown;
  // Keeps the dot, as the candidates do; with the last dot taken, "x.jpg.png" is PNG.
  const std::string_view extension = name.substr(dot);
  static constexpr std::array<std::string_view, 4> kJpeg = {".jpg", ".jpeg", ".jpe", ".jfif"};
  for (std::string_view candidate : kJpeg) {
    if (EqualsAsciiNoCase(extension, candidate)) return ImageFormat::kJpeg;
  }
  if (EqualsAsciiNoCase(extension, ".png")) return ImageFormat::kPng;
  return ImageFormat::kUnknown;
}

bool EncodeImage(const Image& image, ImageFormat format, std::vector<std::uint8_t>& out,
                 std::string& error) {
  switch (format) {
    case ImageFormat::kJpeg:
      return EncodeJpeg(image, kJpegQuality, out, error);
    case ImageFormat::kPng:
      return EncodePng(image, out, error);
    case ImageFormat::kUnknown:
      break;
  }
  // `out` is left untouched on this path.
  error = "no encoder for this extension";
  return false;
}

}  // namespace shrinkwell
