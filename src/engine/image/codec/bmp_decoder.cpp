// BMP is simple enough to read here, with every read checked against the file's end: no
// library call can run past the data. Supported: the core (OS/2 1.x) and Windows headers up
// to version 5; 1, 2, 4, 8, 16, 24 and 32 bits; palettes; bit fields; RLE8 and RLE4;
// bottom-up and top-down rows; a version-5 embedded ICC profile. The pixel rows of an
// uncompressed file are read in place, so a file costs no memory beyond one row.
#include "image/codec/bmp_decoder.h"

#include <algorithm>
#include <array>
#include <bit>

#include "image/byte_order.h"
#include "image/codec/bmp_rle.h"

namespace shrinkwell {
namespace {

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3,
                        kBiAlphaBitfields = 6;
constexpr std::uint32_t kProfileEmbedded = 0x4D424544;  // 'MBED'

// The file's little-endian fields, at offsets the caller has checked.
std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) { return Le16(&b[at]); }
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) { return Le32(&b[at]); }

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  std::uint8_t Get(std::uint32_t pixel) const {
    if (max == 0) return 0;
    return static_cast<std::uint8_t>((((pixel & mask) >> shift) * 255ull + max / 2) / max);
  }
};

struct BmpLayout {
  int width = 0;
  int height = 0;
  bool top_down = false;
  int bits = 0;
  std::uint32_t compression = kBiRgb;
  std::array<Channel, 3> channels;
  std::vector<std::array<std::uint8_t, 4>> palette;  // RGBX
  std::size_t pixels_at = 0;
  std::size_t stride = 0;
};

class BmpDecoder final : public ImageDecoder {
 public:
  explicit BmpDecoder(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Open(std::string& error) {
    if (!ParseHeader(error) || !ParsePalette(error)) return false;
    info_.width = bmp_.width;
    info_.height = bmp_.height;
    if (IsRle()) return true;
    bmp_.stride = (static_cast<std::size_t>(bmp_.width) * bmp_.bits + 31) / 32 * 4;
    if (bmp_.pixels_at > bytes_.size() ||
        (bytes_.size() - bmp_.pixels_at) / bmp_.stride < static_cast<std::size_t>(bmp_.height)) {
      error = "truncated BMP pixel data";
      return false;
    }
    return true;
  }

 protected:
  bool DecodeRows(RowSink& sink, int, int, std::string& error) override;

 private:
  bool IsRle() const { return bmp_.compression == kBiRle8 || bmp_.compression == kBiRle4; }
  bool ParseHeader(std::string& error);
  bool ParseMasks(std::size_t at, std::size_t header_size);
  bool ParsePalette(std::string& error);
  void ReadProfile(std::size_t header_size);
  void ConvertRow(const std::uint8_t* in, std::uint8_t* out) const;
  const std::array<std::uint8_t, 4>& Colour(std::size_t index) const {
    static constexpr std::array<std::uint8_t, 4> kBlack = {0, 0, 0, 255};
    return index < bmp_.palette.size() ? bmp_.palette[index] : kBlack;
  }

  std::span<const std::uint8_t> bytes_;
  BmpLayout bmp_;
  std::size_t palette_at_ = 0;
};

bool BmpDecoder::ParseHeader(std::string& error) {
  const std::size_t header_size = U32(bytes_, 14);  // SniffFormat saw 18 bytes and a known size
  if (bytes_.size() < 14 + header_size) {
    error = "truncated BMP header";
    return false;
  }
  bmp_.pixels_at = U32(bytes_, 10);
  std::int64_t width = 0, height = 0;
  if (header_size == 12) {
    width = U16(bytes_, 18), height = U16(bytes_, 20),
    bmp_.bits = static_cast<int>(U16(bytes_, 24));
  } else {
    width = static_cast<std::int32_t>(U32(bytes_, 18));
    height = static_cast<std::int32_t>(U32(bytes_, 22));
    bmp_.bits = static_cast<int>(U16(bytes_, 28));
    bmp_.compression = U32(bytes_, 30);
  }
  bmp_.top_down = height < 0;
  height = height < 0 ? -height : height;
  if (!WithinPixelLimit(width, height)) {
    error = width > 0 && height > 0 ? "image too large" : "damaged BMP header";
    return false;
  }
  bmp_.width = static_cast<int>(width);
  bmp_.height = static_cast<int>(height);
  const bool known = (bmp_.compression == kBiRgb &&
                      (bmp_.bits == 1 || bmp_.bits == 2 || bmp_.bits == 4 || bmp_.bits == 8 ||
                       bmp_.bits == 16 || bmp_.bits == 24 || bmp_.bits == 32)) ||
                     (bmp_.compression == kBiRle8 && bmp_.bits == 8 && !bmp_.top_down) ||
                     (bmp_.compression == kBiRle4 && bmp_.bits == 4 && !bmp_.top_down) ||
                     ((bmp_.compression == kBiBitfields || bmp_.compression == kBiAlphaBitfields) &&
                      (bmp_.bits == 16 || bmp_.bits == 32));
  if (!known) {
    error = "unsupported BMP kind";
    return false;
  }
  palette_at_ = 14 + header_size;
  if (!ParseMasks(14 + 40, header_size)) {
    error = "truncated BMP bit fields";
    return false;
  }
  ReadProfile(header_size);
  return true;
}

// Masks live inside headers of 52 bytes and more, and after a 40-byte header otherwise.
bool BmpDecoder::ParseMasks(std::size_t at, std::size_t header_size) {
  if (bmp_.bits == 16) bmp_.channels = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F)};
  if (bmp_.bits == 32) bmp_.channels = {Channel(0xFF0000), Channel(0xFF00), Channel(0xFF)};
  if (bmp_.compression != kBiBitfields && bmp_.compression != kBiAlphaBitfields) return true;
  if (header_size == 40) palette_at_ += bmp_.compression == kBiBitfields ? 12 : 16;
  if (bytes_.size() < at + 12) return false;
  bmp_.channels = {Channel(U32(bytes_, at)), Channel(U32(bytes_, at + 4)),
                   Channel(U32(bytes_, at + 8))};
  return true;
}

bool BmpDecoder::ParsePalette(std::string& error) {
  if (bmp_.bits > 8) return true;
  const std::size_t entry = U32(bytes_, 14) == 12 ? 3 : 4;
  std::size_t count = std::size_t{1} << bmp_.bits;
  if (entry == 4 && U32(bytes_, 46) != 0) count = std::min<std::size_t>(count, U32(bytes_, 46));
  if (palette_at_ > bytes_.size() || (bytes_.size() - palette_at_) / entry < count) {
    error = "truncated BMP palette";
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = bytes_.data() + palette_at_ + i * entry;
    bmp_.palette.push_back({p[2], p[1], p[0], 255});
  }
  return true;
}

// Only an embedded profile counts; a linked one names a file elsewhere, and the calibrated
// and sRGB colour spaces of version 4 headers are taken as sRGB.
void BmpDecoder::ReadProfile(std::size_t header_size) {
  if (header_size < 124 || U32(bytes_, 14 + 56) != kProfileEmbedded) return;
  const std::size_t at = 14 + std::size_t{U32(bytes_, 14 + 112)};
  const std::size_t size = U32(bytes_, 14 + 116);
  if (at <= bytes_.size() && size <= bytes_.size() - at && size <= kMaxIccBytes) {
    info_.icc_profile.assign(bytes_.begin() + at, bytes_.begin() + at + size);
  }
}

void BmpDecoder::ConvertRow(const std::uint8_t* in, std::uint8_t* out) const {
  for (int x = 0; x < bmp_.width; ++x, out += 4) {
    if (bmp_.bits <= 8) {
      const int per_byte = 8 / bmp_.bits;
      const int shift = 8 - bmp_.bits * (x % per_byte + 1);
      const std::size_t index = (in[x / per_byte] >> shift) & ((1 << bmp_.bits) - 1);
      std::copy_n(Colour(index).begin(), 4, out);
    } else if (bmp_.bits == 24) {
      out[0] = in[x * 3 + 2], out[1] = in[x * 3 + 1], out[2] = in[x * 3], out[3] = 255;
    } else {
      const std::size_t bytes = static_cast<std::size_t>(bmp_.bits / 8);
      const std::uint32_t pixel = bytes == 2 ? U16({in + x * 2, 2}, 0) : U32({in + x * 4, 4}, 0);
      for (int c = 0; c < 3; ++c) out[c] = bmp_.channels[c].Get(pixel);
      out[3] = 255;
    }
  }
}

bool BmpDecoder::DecodeRows(RowSink& sink, int, int, std::string& error) {
  std::vector<std::uint8_t> row(static_cast<std::size_t>(bmp_.width) * 4);
  if (IsRle()) {
    std::vector<std::uint8_t> indices;
    if (!DecodeBmpRle(bytes_.subspan(std::min(bmp_.pixels_at, bytes_.size())), bmp_.width,
                      bmp_.height, bmp_.compression == kBiRle4, indices, error)) {
      return false;
    }
    sink.Begin(bmp_.width, bmp_.height);
    for (int y = 0; y < bmp_.height; ++y) {
      const std::uint8_t* in = indices.data() + static_cast<std::size_t>(y) * bmp_.width;
      for (int x = 0; x < bmp_.width; ++x) std::copy_n(Colour(in[x]).begin(), 4, &row[x * 4]);
      sink.PushRow(row.data());
    }
    return true;
  }
  sink.Begin(bmp_.width, bmp_.height);
  for (int y = 0; y < bmp_.height; ++y) {
    const std::size_t stored = static_cast<std::size_t>(bmp_.top_down ? y : bmp_.height - 1 - y);
    ConvertRow(bytes_.data() + bmp_.pixels_at + stored * bmp_.stride, row.data());
    sink.PushRow(row.data());
  }
  return true;
}

}  // namespace

std::unique_ptr<ImageDecoder> OpenBmpDecoder(std::span<const std::uint8_t> bytes,
                                             std::string& error) {
  auto decoder = std::make_unique<BmpDecoder>(bytes);
  if (!decoder->Open(error)) return nullptr;
  return decoder;
}

}  // namespace shrinkwell
