// The first page of a TIFF file. Most kinds (RGB, grey, palette, 8 and 16 bits, strips or
// tiles, any compression libtiff has) go through libtiff's RGBA reader, asked to keep the
// stored row order so that the Orientation tag is applied like EXIF's. CMYK is read here
// instead, 8 or 16 bits, so that an embedded CMYK profile sees the real ink values.
// libtiff reports failures by return values and the per-handle callbacks of tiff_memory.h;
// it never jumps through our frames.
#include "image/codec/tiff_decoder.h"

#include <algorithm>
#include <cstring>

#include "image/codec/tiff_memory.h"

namespace shrinkwell {
namespace {

class RgbaImageEnder {
 public:
  explicit RgbaImageEnder(TIFFRGBAImage& image) : image_(image) {}
  ~RgbaImageEnder() { TIFFRGBAImageEnd(&image_); }
  RgbaImageEnder(const RgbaImageEnder&) = delete;
  RgbaImageEnder& operator=(const RgbaImageEnder&) = delete;

 private:
  TIFFRGBAImage& image_;
};

std::uint8_t To8Bits(const std::uint8_t* sample, bool sixteen) {
  if (!sixteen) return *sample;
  std::uint16_t value;
  std::memcpy(&value, sample, 2);  // libtiff hands samples over in the host's byte order
  return static_cast<std::uint8_t>((value * 255u + 32767u) / 65535u);
}

class TiffDecoder final : public ImageDecoder {
 public:
  explicit TiffDecoder(std::span<const std::uint8_t> bytes) : stream_(bytes) {}

  bool Open(std::string& error) {
    tiff_ = OpenMemoryTiff(stream_, "r", messages_);
    std::uint32_t width = 0, height = 0;
    if (!tiff_ || !TIFFGetField(tiff_.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff_.get(), TIFFTAG_IMAGELENGTH, &height)) {
      return Fail(error, "damaged TIFF header");
    }
    if (messages_.error[0] != '\0') return Fail(error, "damaged TIFF header");
    if (!WithinPixelLimit(width, height)) return Fail(error, "image too large", false);
    info_.width = static_cast<int>(width);
    info_.height = static_cast<int>(height);
    std::uint16_t orientation = 1;
    TIFFGetFieldDefaulted(tiff_.get(), TIFFTAG_ORIENTATION, &orientation);
    if (orientation >= 1 && orientation <= 8)
      info_.orientation = static_cast<Orientation>(orientation);
    ReadProfile();
    if (IsPlainCmyk()) {
      layout_ = PixelLayout::kCmyk;
      return true;
    }
    char reason[1024] = "";
    if (!TIFFRGBAImageOK(tiff_.get(), reason)) return Fail(error, reason, false);
    return true;
  }

 protected:
  bool DecodeRows(RowSink& sink, int, int, std::string& error) override {
    const bool ok =
        layout_ == PixelLayout::kCmyk ? DecodeCmyk(sink, error) : DecodeRgba(sink, error);
    return ok && (messages_.error[0] == '\0' || Fail(error, "damaged TIFF data"));
  }

 private:
  bool Fail(std::string& error, const char* fallback, bool prefer_libtiff = true) {
    error = prefer_libtiff && messages_.error[0] != '\0' ? messages_.error : fallback;
    return false;
  }

  void ReadProfile() {
    std::uint32_t size = 0;
    const void* data = nullptr;
    if (TIFFGetField(tiff_.get(), TIFFTAG_ICCPROFILE, &size, &data) && data != nullptr &&
        size <= kMaxIccBytes) {
      const auto* bytes = static_cast<const std::uint8_t*>(data);
      info_.icc_profile.assign(bytes, bytes + size);
    }
  }

  bool IsPlainCmyk() {
    std::uint16_t photometric = 0, ink_set = INKSET_CMYK, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff_.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff_.get(), TIFFTAG_INKSET, &ink_set);
    TIFFGetFieldDefaulted(tiff_.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff_.get(), TIFFTAG_BITSPERSAMPLE, &bits_);
    TIFFGetFieldDefaulted(tiff_.get(), TIFFTAG_SAMPLESPERPIXEL, &samples_);
    return photometric == PHOTOMETRIC_SEPARATED && ink_set == INKSET_CMYK &&
           planar == PLANARCONFIG_CONTIG && samples_ >= 4 && (bits_ == 8 || bits_ == 16);
  }

  bool DecodeRgba(RowSink& sink, std::string& error) {
    TIFFRGBAImage image{};
    char reason[1024] = "";
    if (!TIFFRGBAImageBegin(&image, tiff_.get(), 1, reason)) return Fail(error, reason, false);
    const RgbaImageEnder ender(image);
    image.req_orientation = ORIENTATION_TOPLEFT;
    image.orientation = ORIENTATION_TOPLEFT;  // stored order: ApplyOrientation turns it later
    const std::size_t width = static_cast<std::size_t>(info_.width);
    auto raster = std::make_unique_for_overwrite<std::uint32_t[]>(width * info_.height);
    if (!TIFFRGBAImageGet(&image, raster.get(), image.width, image.height)) {
      return Fail(error, "damaged TIFF data");
    }
    std::vector<std::uint8_t> row(width * 4);
    sink.Begin(info_.width, info_.height);
    for (int y = 0; y < info_.height; ++y) {
      const std::uint32_t* in = raster.get() + y * width;
      for (std::size_t x = 0; x < width; ++x) {
        row[x * 4 + 0] = static_cast<std::uint8_t>(TIFFGetR(in[x]));
        row[x * 4 + 1] = static_cast<std::uint8_t>(TIFFGetG(in[x]));
        row[x * 4 + 2] = static_cast<std::uint8_t>(TIFFGetB(in[x]));
        row[x * 4 + 3] = 255;
      }
      sink.PushRow(row.data());
    }
    return true;
  }

  // Fills `cmyk` (4 bytes a pixel, whole image) from strips or tiles.
  bool ReadCmykSamples(std::vector<std::uint8_t>& cmyk, std::string& error);

  bool DecodeCmyk(RowSink& sink, std::string& error) {
    std::vector<std::uint8_t> cmyk;
    if (!ReadCmykSamples(cmyk, error)) return false;
    const std::size_t stride = static_cast<std::size_t>(info_.width) * 4;
    sink.Begin(info_.width, info_.height);
    for (int y = 0; y < info_.height; ++y) sink.PushRow(cmyk.data() + y * stride);
    return true;
  }

  // Copies `count` pixels of `spp` samples into CMYK bytes.
  void CopyPixels(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const {
    const std::size_t bytes = bits_ / 8;
    for (std::size_t x = 0; x < count; ++x, out += 4) {
      for (std::size_t c = 0; c < 4; ++c)
        out[c] = To8Bits(in + (x * samples_ + c) * bytes, bits_ == 16);
    }
  }

  TiffMessages messages_;
  TiffMemoryStream stream_;
  UniqueTiff tiff_;
  std::uint16_t bits_ = 1;
  std::uint16_t samples_ = 1;
};

bool TiffDecoder::ReadCmykSamples(std::vector<std::uint8_t>& cmyk, std::string& error) {
  const std::size_t width = static_cast<std::size_t>(info_.width);
  const std::size_t height = static_cast<std::size_t>(info_.height);
  const std::size_t pixel_bytes = std::size_t{samples_} * (bits_ / 8);
  cmyk.resize(width * height * 4);
  if (!TIFFIsTiled(tiff_.get())) {
    if (static_cast<std::size_t>(TIFFScanlineSize(tiff_.get())) < width * pixel_bytes) {
      return Fail(error, "damaged TIFF strips", false);
    }
    std::vector<std::uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize(tiff_.get())));
    for (std::size_t y = 0; y < height; ++y) {
      if (TIFFReadScanline(tiff_.get(), line.data(), static_cast<std::uint32_t>(y), 0) < 0) {
        return Fail(error, "damaged TIFF data");
      }
      CopyPixels(line.data(), cmyk.data() + y * width * 4, width);
    }
    return true;
  }
  std::uint32_t tile_width = 0, tile_height = 0;
  TIFFGetField(tiff_.get(), TIFFTAG_TILEWIDTH, &tile_width);
  TIFFGetField(tiff_.get(), TIFFTAG_TILELENGTH, &tile_height);
  const tmsize_t tile_size = TIFFTileSize(tiff_.get());
  if (tile_width == 0 || tile_height == 0 || tile_size <= 0 ||
      static_cast<std::size_t>(tile_size) < std::size_t{tile_width} * tile_height * pixel_bytes) {
    return Fail(error, "damaged TIFF tiles", false);
  }
  std::vector<std::uint8_t> tile(static_cast<std::size_t>(tile_size));
  for (std::size_t ty = 0; ty < height; ty += tile_height) {
    for (std::size_t tx = 0; tx < width; tx += tile_width) {
      if (TIFFReadTile(tiff_.get(), tile.data(), static_cast<std::uint32_t>(tx),
                       static_cast<std::uint32_t>(ty), 0, 0) < 0) {
        return Fail(error, "damaged TIFF data");
      }
      const std::size_t columns = std::min<std::size_t>(tile_width, width - tx);
      for (std::size_t y = ty; y < std::min<std::size_t>(ty + tile_height, height); ++y) {
        CopyPixels(tile.data() + (y - ty) * tile_width * pixel_bytes,
                   cmyk.data() + (y * width + tx) * 4, columns);
      }
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<ImageDecoder> OpenTiffDecoder(std::span<const std::uint8_t> bytes,
                                              std::string& error) {
  auto decoder = std::make_unique<TiffDecoder>(bytes);
  if (!decoder->Open(error)) return nullptr;
  return decoder;
}

}  // namespace shrinkwell
