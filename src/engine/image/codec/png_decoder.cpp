// libpng's simplified API keeps its longjmp inside libpng and reports through png_image, so
// no jump crosses our frames. A PNG has no reduced-size decode: it is decoded whole and
// handed on row by row. The alpha channel is decoded and then ignored: outputs carry no
// transparency, and a transparent pixel shows the colour stored under it.
#include "image/codec/png_decoder.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "image/byte_order.h"
#include "image/decode_bounds.h"
#include "image/exif_orientation.h"

namespace shrinkwell {
namespace {

// Inflates a zlib stream, refusing anything that would exceed `limit` bytes.
bool InflateCapped(std::span<const std::uint8_t> in, std::size_t limit,
                   std::vector<std::uint8_t>& out) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  const std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&stream, inflateEnd);
  stream.next_in = const_cast<Bytef*>(in.data());
  stream.avail_in = static_cast<uInt>(in.size());
  out.clear();
  int status = Z_OK;
  while (status == Z_OK) {
    const std::size_t done = out.size();
    if (done >= limit) return false;
    out.resize(std::min(limit, done + 65536));
    stream.next_out = out.data() + done;
    stream.avail_out = static_cast<uInt>(out.size() - done);
    status = inflate(&stream, Z_NO_FLUSH);
    out.resize(out.size() - stream.avail_out);
  }
  return status == Z_STREAM_END;
}

// iCCP: a name of 1 to 79 bytes, a zero, the compression method (0), a zlib stream.
std::vector<std::uint8_t> ParseIccp(std::span<const std::uint8_t> data) {
  const auto zero = std::find(data.begin(), data.end(), 0);
  std::vector<std::uint8_t> icc;
  if (zero == data.end() || data.end() - zero < 2 || zero[1] != 0) return icc;
  if (!InflateCapped(data.subspan(zero - data.begin() + 2), kMaxIccBytes, icc)) icc.clear();
  return icc;
}

// Walks the chunk list for the eXIf and iCCP chunks; a damaged list simply ends the search
// (a damaged chunk is libpng's to report).
void FindPngMetadata(std::span<const std::uint8_t> bytes, ImageInfo& info) {
  std::size_t at = 8;  // past the signature
  while (at + 12 <= bytes.size()) {
    const std::size_t length = Be32(bytes.data() + at);
    const std::uint8_t* type = bytes.data() + at + 4;
    if (length > bytes.size() - at - 12) break;
    if (std::memcmp(type, "eXIf", 4) == 0) {
      info.orientation = ParseExifOrientation(bytes.subspan(at + 8, length));
    } else if (std::memcmp(type, "iCCP", 4) == 0 && info.icc_profile.empty()) {
      info.icc_profile = ParseIccp(bytes.subspan(at + 8, length));
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
    at += 12 + length;
  }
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
    // The smallest the image data can be is one bit a pixel plus a filter byte a row.
    const std::uint64_t least_raw = std::uint64_t{image_.height} * (1 + (image_.width + 7) / 8);
    if (!DeflateCanHold(bytes_.size(), least_raw)) {
      error = "file too small for the image it declares";
      return false;
    }
    FindPngMetadata(bytes_, info_);
    // Sixteen-bit files without gamma information are taken as sRGB, as editors write them,
    // not as linear light (which would brighten them badly).
    image_.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    return true;
  }

 protected:
  bool DecodeRows(RowSink& sink, int, int, std::string& error) override {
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
