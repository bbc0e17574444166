// Fixture files of the formats beyond JPEG and PNG, made with the libraries the decoders use
// (by hand for BMP), and the ICC profiles and converted pixels the colour tests need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/image.h"

namespace shrinkwell::testing {

using Bytes = std::vector<std::uint8_t>;

// Little-endian fields, for writing fixtures and patching their headers.
void Put16(Bytes& b, std::size_t at, unsigned v);
void Put32(Bytes& b, std::size_t at, std::uint32_t v);
unsigned Get16(const Bytes& b, std::size_t at);
std::uint32_t Get32(const Bytes& b, std::size_t at);

// What a decoder must give back for a grey file made of `image`: the fixture's luma.
Image ToGray(const Image& image);
// What a decoder must give back for a palette file: the 3-3-2 palette the fixtures use.
Image Quantise332(const Image& image);

enum class TiffKind { kRgb8, kRgb16, kGray8, kGray16, kPalette8, kCmyk8, kCmyk16, kCmyk8Tiled };
// CMYK fixtures hold C = 255 - R, M = 255 - G, Y = 255 - B, K = 0.
Bytes TiffBytes(const Image& image, TiffKind kind, int orientation = 1, const Bytes& icc = {});

enum class BmpKind { kPalette8, kPalette4Gray, kRgb24TopDown, kBitfields565, kRgb32, kRle8 };
// kPalette4Gray keeps the top 4 bits of the luma; kBitfields565 the top 5-6-5 bits.
Bytes BmpBytes(const Image& image, BmpKind kind);

// A two-frame GIF whose first frame is `first` at (left, top) on a screen at least as big.
Bytes GifBytes(const Image& first, bool interlaced, int left = 0, int top = 0, int screen_width = 0,
               int screen_height = 0);

// Lossless WebP, so that pixels come back exactly, with an optional profile and orientation.
Bytes WebpBytes(const Image& image, const Bytes& icc = {}, int orientation = 1);
Bytes AnimatedWebpBytes(const Image& first, const Image& second);

// Display P3: its primaries, D65 and the sRGB tone curve.
Bytes DisplayP3Profile();
// A grey profile with a 1.8 gamma, unlike sRGB's curve.
Bytes Gray18Profile();
// `srgb` converted into the colour space of `icc` (lcms2, relative colorimetric).
Image FromSrgb(const Image& srgb, const Bytes& icc);

Bytes JpegWithIcc(const Image& image, const Bytes& icc);
Bytes PngWithIcc(const Image& image, const Bytes& icc);

}  // namespace shrinkwell::testing
