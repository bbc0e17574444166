#include "image/codec/png_encoder.h"

#include <png.h>

namespace shrinkwell {

bool EncodePng(const Image& image, std::vector<std::uint8_t>& out, std::string& error) {
  if (image.width <= 0 || image.height <= 0) {
    error = "empty image";
    return false;
  }
  // The simplified writer has no filler-byte format, so the X byte is dropped first.
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  std::vector<std::uint8_t> rgb(pixels * 3);
  for (std::size_t i = 0; i < pixels; ++i) {
    rgb[i * 3 + 0] = image.pixels[i * 4 + 0];
    rgb[i * 3 + 1] = image.pixels[i * 4 + 1];
    rgb[i * 3 + 2] = image.pixels[i * 4 + 2];
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  out.resize(size);
  const int ok = png_image_write_to_memory(&png, out.data(), &size, 0, rgb.data(), 0, nullptr);
  if (ok == 0) {
    error = png.message;
    png_image_free(&png);
    out.clear();
    return false;
  }
  out.resize(size);
  return true;
}

}  // namespace shrinkwell
