// libpng's simplified API keeps its longjmp inside libpng and reports through png_image, so
// no jump crosses our frames. A PNG has no reduced-size decode: it is decoded whole and
// handed on row by row. The alpha channel is decoded and then ignored: outputs carry no
// transparency, and a transparent pixel shows the colour stored under it.
#include "png_decoder.h"

#include <cstring>
#include <memory>

#include <png.h>

#include "exif_orientation.h"

namespace shrinkwell {
namespace {

std::uint32_t ReadU32BigEndian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// Walks the chunk list for an eXIf chunk; a damaged list simply ends the search.
Orientation FindPngOrientation(std::span<const std::uint8_t> bytes) {
  std::size_t at = 8;  // past the signature
  while (at + 12 <= bytes.size()) {
    const std::size_t length = ReadU32BigEndian(bytes.data() + at);
    const std::uint8_t* type = bytes.data() + at + 4;
    if (length > bytes.size() - at - 12) break;
    if (std::memcmp(type, "eXIf", 4) == 0) {
      return ParseExifOrientation(bytes.subspan(at + 8, length));
    }
    if (std::memcmp(type, "IEND", 4) == 0) break;
    at += 12 + length;
  }
  return Orientation::kNormal;
}

class PngDecoder final : public ImageDecoder {
 public:
  explicit PngDecoder(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
    image_.version = PNG_IMAGE_VERSION;
  }
  ~PngDecoder() override { png_image_free(&image_); }
  PngDecoder(const PngDecoder&) = delete;
  PngDecoder& operator=(const PngDecoder&) = delete;

  bool Open(std::string& error) {
    if (png_image_begin_read_from_memory(&image_, bytes_.data(), bytes_.size()) == 0) {
      error = image_.message;
      return false;
    }
    info_.width = static_cast<int>(image_.width);
    info_.height = static_cast<int>(image_.height);
    if (!WithinPixelLimit(image_.width, image_.height)) {
      error = "image too large";
      return false;
    }
    info_.orientation = FindPngOrientation(bytes_);
    // Sixteen-bit files without gamma information are taken as sRGB, as editors write them,
    // not as linear light (which would brighten them badly).
    image_.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    return true;
  }

  bool ReadRows(RowSink& sink, int, int, std::string& error) override {
    image_.format = PNG_FORMAT_RGBA;
    const std::size_t stride = static_cast<std::size_t>(image_.width) * 4;
    auto pixels = std::make_unique_for_overwrite<std::uint8_t[]>(stride * image_.height);
    if (png_image_finish_read(&image_, nullptr, pixels.get(), 0, nullptr) == 0) {
      error = image_.message;
      return false;
    }
    sink.Begin(info_.width, info_.height);
    for (std::size_t y = 0; y < image_.height; ++y) sink.PushRow(pixels.get() + y * stride);
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  png_image image_{};
};

}  // namespace

std::unique_ptr<ImageDecoder> OpenPngDecoder(std::span<const std::uint8_t> bytes,
                                             std::string& error) {
  auto decoder = std::make_unique<PngDecoder>(bytes);
  if (!decoder->Open(error)) return nullptr;
  return decoder;
}

}  // namespace shrinkwell
