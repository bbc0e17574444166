// TIFF, BMP and GIF fixtures.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "fixture_formats.h"
#include "image/codec/tiff_memory.h"

namespace shrinkwell::testing {
namespace {

std::uint8_t Luma(const std::uint8_t* p) {
  return static_cast<std::uint8_t>((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8);
}
std::uint8_t Index332(const std::uint8_t* p) {
  return static_cast<std::uint8_t>((p[0] >> 5) << 5 | (p[1] >> 5) << 2 | p[2] >> 6);
}
std::array<std::uint8_t, 3> Colour332(int i) {
  return {static_cast<std::uint8_t>((i >> 5 & 7) * 255 / 7),
          static_cast<std::uint8_t>((i >> 2 & 7) * 255 / 7),
          static_cast<std::uint8_t>((i & 3) * 255 / 3)};
}

// The samples of one pixel of a TIFF kind, as 16-bit values (8-bit kinds use the low byte).
std::vector<unsigned> TiffSamples(const std::uint8_t* p, TiffKind kind) {
  switch (kind) {
    case TiffKind::kRgb8:
      return {p[0], p[1], p[2]};
    case TiffKind::kRgb16:
      return {p[0] * 257u, p[1] * 257u, p[2] * 257u};
    case TiffKind::kGray8:
      return {Luma(p)};
    case TiffKind::kGray16:
      return {Luma(p) * 257u};
    case TiffKind::kPalette8:
      return {Index332(p)};
    case TiffKind::kCmyk16:
      return {(255u - p[0]) * 257u, (255u - p[1]) * 257u, (255u - p[2]) * 257u, 0};
    default:
      return {255u - p[0], 255u - p[1], 255u - p[2], 0};
  }
}

bool SetTiffFields(TIFF* tiff, const Image& image, TiffKind kind, int orientation) {
  const bool sixteen =
      kind == TiffKind::kRgb16 || kind == TiffKind::kGray16 || kind == TiffKind::kCmyk16;
  const bool rgb = kind == TiffKind::kRgb8 || kind == TiffKind::kRgb16;
  const bool gray = kind == TiffKind::kGray8 || kind == TiffKind::kGray16;
  const int samples = rgb ? 3 : gray || kind == TiffKind::kPalette8 ? 1 : 4;
  const int photometric = rgb                           ? PHOTOMETRIC_RGB
                          : gray                        ? PHOTOMETRIC_MINISBLACK
                          : kind == TiffKind::kPalette8 ? PHOTOMETRIC_PALETTE
                                                        : PHOTOMETRIC_SEPARATED;
  bool ok =
      TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width) &&
      TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height) &&
      TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, sixteen ? 16 : 8) &&
      TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples) &&
      TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric) &&
      TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
      TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation) &&
      TIFFSetField(tiff, TIFFTAG_COMPRESSION,
                   kind == TiffKind::kCmyk8Tiled ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_LZW);
  if (kind == TiffKind::kCmyk8Tiled) {
    ok = ok && TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16) &&
         TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
  } else {
    ok = ok && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 7);
  }
  if (kind == TiffKind::kPalette8) {
    std::vector<std::uint16_t> map[3];
    for (int i = 0; i < 256; ++i) {
      for (int c = 0; c < 3; ++c)
        map[c].push_back(static_cast<std::uint16_t>(Colour332(i)[c] * 257));
    }
    ok = ok && TIFFSetField(tiff, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
  }
  return ok;
}

// Every pixel's samples, packed as the file stores them.
Bytes PackedSamples(const Image& image, TiffKind kind) {
  const bool sixteen =
      kind == TiffKind::kRgb16 || kind == TiffKind::kGray16 || kind == TiffKind::kCmyk16;
  Bytes packed;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      for (unsigned s : TiffSamples(image.Row(y) + x * 4, kind)) {
        if (sixteen) {
          const std::uint16_t v = static_cast<std::uint16_t>(s);
          const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
          packed.insert(packed.end(), b, b + 2);
        } else {
          packed.push_back(static_cast<std::uint8_t>(s));
        }
      }
    }
  }
  return packed;
}

}  // namespace

Image ToGray(const Image& image) {
  Image gray = image;
  for (std::size_t i = 0; i < gray.pixels.size(); i += 4) {
    gray.pixels[i] = gray.pixels[i + 1] = gray.pixels[i + 2] = Luma(&image.pixels[i]);
  }
  return gray;
}

Image Quantise332(const Image& image) {
  Image out = image;
  for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
    const auto c = Colour332(Index332(&image.pixels[i]));
    std::copy(c.begin(), c.end(), out.pixels.begin() + i);
  }
  return out;
}

Bytes TiffBytes(const Image& image, TiffKind kind, int orientation, const Bytes& icc) {
  Bytes out;
  TiffMessages messages;
  TiffMemoryStream stream(out);
  UniqueTiff tiff = OpenMemoryTiff(stream, "w", messages);
  if (!tiff || !SetTiffFields(tiff.get(), image, kind, orientation))
    throw std::runtime_error(messages.error);
  if (!icc.empty())
    TIFFSetField(tiff.get(), TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(icc.size()),
                 icc.data());
  Bytes packed = PackedSamples(image, kind);
  const std::size_t row_bytes = packed.size() / image.height;
  if (kind == TiffKind::kCmyk8Tiled) {
    Bytes tile(16 * 16 * 4);
    for (int ty = 0; ty < image.height; ty += 16) {
      for (int tx = 0; tx < image.width; tx += 16) {
        std::fill(tile.begin(), tile.end(), 0);
        for (int y = ty; y < std::min(ty + 16, image.height); ++y) {
          for (int x = tx; x < std::min(tx + 16, image.width); ++x) {
            std::copy_n(&packed[y * row_bytes + x * 4], 4, &tile[((y - ty) * 16 + (x - tx)) * 4]);
          }
        }
        TIFFWriteTile(tiff.get(), tile.data(), tx, ty, 0, 0);
      }
    }
  } else {
    for (int y = 0; y < image.height; ++y)
      TIFFWriteScanline(tiff.get(), &packed[y * row_bytes], y, 0);
  }
  if (!TIFFWriteDirectory(tiff.get())) throw std::runtime_error(messages.error);
  tiff.reset();
  return out;
}

Bytes BmpBytes(const Image& image, BmpKind kind) {
  const int bits = kind == BmpKind::kPalette4Gray   ? 4
                   : kind == BmpKind::kBitfields565 ? 16
                   : kind == BmpKind::kRgb24TopDown ? 24
                   : kind == BmpKind::kRgb32        ? 32
                                                    : 8;
  const int colours = bits == 4 ? 16 : bits == 8 ? 256 : 0;
  const std::size_t header = 54 + (kind == BmpKind::kBitfields565 ? 12 : 0) + colours * 4;
  Bytes b(header, 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 14, 40);
  Put32(b, 18, image.width);
  Put32(b, 22, kind == BmpKind::kRgb24TopDown ? -image.height : image.height);
  Put16(b, 26, 1), Put16(b, 28, bits);
  Put32(b, 30, kind == BmpKind::kRle8 ? 1 : kind == BmpKind::kBitfields565 ? 3 : 0);
  if (kind == BmpKind::kBitfields565)
    Put32(b, 54, 0xF800), Put32(b, 58, 0x07E0), Put32(b, 62, 0x001F);
  for (int i = 0; i < colours; ++i) {
    const auto c = bits == 4
                       ? std::array<std::uint8_t, 3>{std::uint8_t(i * 17), std::uint8_t(i * 17),
                                                     std::uint8_t(i * 17)}
                       : Colour332(i);
    b[54 + i * 4] = c[2], b[55 + i * 4] = c[1], b[56 + i * 4] = c[0];
  }
  Put32(b, 10, static_cast<std::uint32_t>(header));
  for (int row = 0; row < image.height; ++row) {
    const int y = kind == BmpKind::kRgb24TopDown ? row : image.height - 1 - row;
    const std::uint8_t* p = image.Row(y);
    Bytes line;
    for (int x = 0; x < image.width; ++x, p += 4) {
      if (bits == 4) {
        if (x % 2 == 0) line.push_back(0);
        line.back() |= (Luma(p) >> 4) << (x % 2 == 0 ? 4 : 0);
      } else if (bits == 8) {
        line.push_back(Index332(p));
      } else if (bits == 16) {
        const unsigned v = (p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3;
        line.push_back(v & 0xFF), line.push_back(v >> 8);
      } else {
        line.insert(line.end(), {p[2], p[1], p[0]});
        if (bits == 32) line.push_back(0);
      }
    }
    if (kind == BmpKind::kRle8) {  // runs of equal indices, then end of line
      for (std::size_t x = 0; x < line.size();) {
        std::size_t n = 1;
        while (x + n < line.size() && n < 255 && line[x + n] == line[x]) ++n;
        b.push_back(static_cast<std::uint8_t>(n)), b.push_back(line[x]);
        x += n;
      }
      b.push_back(0), b.push_back(row + 1 == image.height ? 1 : 0);
    } else {
      line.resize((line.size() + 3) / 4 * 4, 0);
      b.insert(b.end(), line.begin(), line.end());
    }
  }
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  return b;
}

Bytes GifBytes(const Image& first, bool interlaced, int left, int top, int screen_width,
               int screen_height) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(
      &out,
      [](GifFileType* g, const GifByteType* data, int size) {
        auto* bytes = static_cast<Bytes*>(g->UserData);
        bytes->insert(bytes->end(), data, data + size);
        return size;
      },
      &error);
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) {
    const auto c = Colour332(i);
    colours[i] = {c[0], c[1], c[2]};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  const int width = std::max(screen_width, left + first.width),
            height = std::max(screen_height, top + first.height);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  EGifPutImageDesc(gif, left, top, first.width, first.height, interlaced, nullptr);
  std::vector<int> order;
  for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
    for (int y = start; y < first.height; y += step) order.push_back(y);
  }
  for (int i = 0; i < first.height; ++i) {
    const int y = interlaced ? order[i] : i;
    Bytes line;
    for (int x = 0; x < first.width; ++x) line.push_back(Index332(first.Row(y) + x * 4));
    EGifPutLine(gif, line.data(), first.width);
  }
  EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);  // a second frame, all white
  Bytes white(width, 255);
  for (int y = 0; y < height; ++y) EGifPutLine(gif, white.data(), width);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

void Put16(Bytes& b, std::size_t at, unsigned v) { b[at] = v & 0xFF, b[at + 1] = (v >> 8) & 0xFF; }
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF), Put16(b, at + 2, v >> 16);
}
unsigned Get16(const Bytes& b, std::size_t at) { return b[at] | unsigned{b[at + 1]} << 8; }
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return Get16(b, at) | Get16(b, at + 2) << 16;
}

}  // namespace shrinkwell::testing
