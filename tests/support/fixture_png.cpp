// PNG fixtures of every colour type and bit depth, written with libpng's full API.
#include <png.h>

#include <csetjmp>
#include <stdexcept>

#include "fixture_images.h"

namespace shrinkwell::testing {
namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

std::uint8_t Luma(const std::uint8_t* p) {
  return static_cast<std::uint8_t>((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8);
}

int SamplesPerPixel(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    default:
      return 1;  // palette index
  }
}

// One sample per output byte (or two for 16 bits); sub-byte depths are packed by libpng.
void FillRow(const Image& image, int y, PngKind kind, std::vector<std::uint8_t>& row) {
  const int samples = SamplesPerPixel(kind.color_type);
  const int bytes = kind.bit_depth == 16 ? 2 : 1;
  row.assign(static_cast<std::size_t>(image.width) * samples * bytes, 0);
  for (int x = 0; x < image.width; ++x) {
    const std::uint8_t* p = image.Row(y) + x * 4;
    std::uint8_t values[4] = {p[0], p[1], p[2], static_cast<std::uint8_t>(x * 255 / image.width)};
    if (kind.color_type == PNG_COLOR_TYPE_GRAY || kind.color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
      values[0] = Luma(p);
      values[1] = values[3];
    }
    if (kind.color_type == PNG_COLOR_TYPE_PALETTE) {
      values[0] = static_cast<std::uint8_t>((p[0] / 51) * 36 + (p[1] / 51) * 6 + p[2] / 51);
    }
    for (int s = 0; s < samples; ++s) {
      std::uint8_t v = values[s];
      if (kind.bit_depth < 8 && kind.color_type != PNG_COLOR_TYPE_PALETTE) v >>= 8 - kind.bit_depth;
      if (bytes == 2) {
        row[(x * samples + s) * 2] = v;
        row[(x * samples + s) * 2 + 1] = v;  // v * 257, big-endian
      } else {
        row[x * samples + s] = v;
      }
    }
  }
}

}  // namespace

std::vector<std::uint8_t> PngBytes(const Image& image, PngKind kind) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("png fixture failed");
  }
  png_set_write_fn(png, &out, AppendToVector, nullptr);
  png_set_IHDR(png, info, image.width, image.height, kind.bit_depth, kind.color_type,
               kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  if (kind.color_type == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < 216; ++i) {
      palette.push_back({static_cast<png_byte>((i / 36) * 51),
                         static_cast<png_byte>(((i / 6) % 6) * 51),
                         static_cast<png_byte>((i % 6) * 51)});
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  png_write_info(png, info);
  if (kind.bit_depth < 8) png_set_packing(png);
  std::vector<std::vector<std::uint8_t>> rows(image.height);
  std::vector<png_bytep> pointers(image.height);
  for (int y = 0; y < image.height; ++y) {
    FillRow(image, y, kind, rows[y]);
    pointers[y] = rows[y].data();
  }
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace shrinkwell::testing
