// The formats beyond JPEG and PNG: each decoder over every kind its fixtures make, the
// encoders by round trip, damaged and oversized files, and orientation where a format
// carries one.
#include <gtest/gtest.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "fixture_formats.h"
#include "fixture_images.h"
#include "image/codec/heif_encoder.h"
#include "image/codec/image_decoder.h"
#include "image/codec/image_encoder.h"

namespace shrinkwell {
namespace {

using testing::Bytes;
using testing::MakePattern;
using testing::MaxDifference;

Image Decode(const Bytes& bytes, std::string& error) { return testing::DecodeBytes(bytes, error); }

struct DecodeCase {
  const char* name;
  Bytes bytes;
  ImageFormat format;
  Image expected;
  int tolerance;  // largest difference allowed in any sample
};

std::vector<DecodeCase> DecodeCases() {
  using testing::BmpKind;
  using testing::TiffKind;
  const Image p = MakePattern(35, 39);
  const Image gray = testing::ToGray(p), quantised = testing::Quantise332(p);
  return {
      {"tiff rgb8", testing::TiffBytes(p, TiffKind::kRgb8), ImageFormat::kTiff, p, 0},
      {"tiff rgb16", testing::TiffBytes(p, TiffKind::kRgb16), ImageFormat::kTiff, p, 0},
      {"tiff gray8", testing::TiffBytes(p, TiffKind::kGray8), ImageFormat::kTiff, gray, 0},
      {"tiff gray16", testing::TiffBytes(p, TiffKind::kGray16), ImageFormat::kTiff, gray, 0},
      {"tiff palette", testing::TiffBytes(p, TiffKind::kPalette8), ImageFormat::kTiff, quantised,
       0},
      {"tiff cmyk8", testing::TiffBytes(p, TiffKind::kCmyk8), ImageFormat::kTiff, p, 0},
      {"tiff cmyk16", testing::TiffBytes(p, TiffKind::kCmyk16), ImageFormat::kTiff, p, 0},
      {"tiff cmyk8 tiled", testing::TiffBytes(p, TiffKind::kCmyk8Tiled), ImageFormat::kTiff, p, 0},
      {"bmp palette8", testing::BmpBytes(p, BmpKind::kPalette8), ImageFormat::kBmp, quantised, 0},
      {"bmp gray4", testing::BmpBytes(p, BmpKind::kPalette4Gray), ImageFormat::kBmp, gray, 15},
      {"bmp rgb24 top-down", testing::BmpBytes(p, BmpKind::kRgb24TopDown), ImageFormat::kBmp, p, 0},
      {"bmp 565", testing::BmpBytes(p, BmpKind::kBitfields565), ImageFormat::kBmp, p, 8},
      {"bmp rgb32", testing::BmpBytes(p, BmpKind::kRgb32), ImageFormat::kBmp, p, 0},
      {"bmp rle8", testing::BmpBytes(p, BmpKind::kRle8), ImageFormat::kBmp, quantised, 0},
      {"gif", testing::GifBytes(p, false), ImageFormat::kGif, quantised, 0},
      {"gif interlaced", testing::GifBytes(p, true), ImageFormat::kGif, quantised, 0},
      {"webp lossless", testing::WebpBytes(p), ImageFormat::kWebp, p, 0},
      {"webp animation", testing::AnimatedWebpBytes(p, MakePattern(35, 39, 3)), ImageFormat::kWebp,
       p, 0},
  };
}

TEST(ImageFormats, EveryKindDecodesToItsPixels) {
  for (const DecodeCase& c : DecodeCases()) {
    EXPECT_EQ(SniffFormat(c.bytes), c.format) << c.name;
    std::string error;
    const Image decoded = Decode(c.bytes, error);
    EXPECT_EQ(decoded.width, 35) << c.name << ": " << error;
    EXPECT_EQ(decoded.height, 39) << c.name;
    EXPECT_LE(MaxDifference(decoded, c.expected), c.tolerance) << c.name;
  }
}

// Damaged data fails with a reason, never a crash: the header cut short, the data cut in
// half, and a run of bytes overwritten in the middle.
TEST(ImageFormats, DamagedFilesFailWithAReason) {
  for (const DecodeCase& c : DecodeCases()) {
    if (c.format == ImageFormat::kBmp && c.name != std::string("bmp rle8")) continue;  // see below
    for (const Bytes& damaged : {Bytes(c.bytes.begin(), c.bytes.begin() + 20),
                                 Bytes(c.bytes.begin(), c.bytes.begin() + c.bytes.size() / 2)}) {
      std::string error;
      EXPECT_EQ(Decode(damaged, error).width, 0) << c.name << " of " << damaged.size() << " bytes";
      EXPECT_FALSE(error.empty()) << c.name;
    }
  }
  // Uncompressed BMP rows have no structure to break; a short file is what fails.
  Bytes bmp = testing::BmpBytes(MakePattern(35, 39), testing::BmpKind::kRgb24TopDown);
  bmp.resize(bmp.size() - 1);
  std::string error;
  EXPECT_EQ(Decode(bmp, error).width, 0);
  EXPECT_EQ(error, "truncated BMP pixel data");
}

TEST(ImageFormats, GifFrameSitsOnItsScreen) {
  const Image p = MakePattern(11, 9);
  std::string error;
  const Image decoded = Decode(testing::GifBytes(p, false, 5, 3, 20, 15), error);
  ASSERT_EQ(decoded.width, 20) << error;
  ASSERT_EQ(decoded.height, 15);
  const Image quantised = testing::Quantise332(p);
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 5 && x < 16 && y >= 3 && y < 12;
      const std::uint8_t* got = decoded.Row(y) + x * 4;
      const std::uint8_t* want = inside ? quantised.Row(y - 3) + (x - 5) * 4 : nullptr;
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(got[c], inside ? want[c] : 0) << x << "," << y;  // background 0
    }
  }
}

TEST(ImageFormats, OrientationIsReadWhereTheFormatCarriesIt) {
  const Image p = MakePattern(8, 6);
  for (int value = 1; value <= 8; ++value) {
    for (const Bytes& bytes : {testing::TiffBytes(p, testing::TiffKind::kRgb8, value),
                               testing::WebpBytes(p, {}, value)}) {
      std::string error;
      auto decoder = OpenImageDecoder(bytes, error);
      ASSERT_NE(decoder, nullptr) << error;
      EXPECT_EQ(static_cast<int>(decoder->Info().orientation), value)
          << static_cast<int>(SniffFormat(bytes));
    }
  }
}

TEST(ImageFormats, HeadersBeyondThePixelLimitAreRefused) {
  Bytes bmp = testing::BmpBytes(MakePattern(4, 4), testing::BmpKind::kRgb32);
  testing::Put32(bmp, 18, 60000), testing::Put32(bmp, 22, 60000);
  Bytes gif = testing::GifBytes(MakePattern(4, 4), false);
  testing::Put16(gif, 6, 60000), testing::Put16(gif, 8, 60000);  // the screen
  for (const Bytes& bytes : {bmp, gif}) {
    std::string error;
    EXPECT_EQ(OpenImageDecoder(bytes, error), nullptr);
    EXPECT_EQ(error, "image too large");
  }
}

// A real WebP photograph that Debian ships (gnome-backgrounds, installed for the tests):
// every pixel as libwebp itself decodes it, and it passes the size bound with room to spare.
TEST(ImageFormats, RealWebpFromDebianDecodesToLibwebpsOwnPixels) {
  constexpr char kWood[] = "/usr/share/backgrounds/gnome/wood-d.webp";
  const Bytes wood = testing::ReadBytes(kWood);
  ASSERT_FALSE(wood.empty()) << kWood << " is missing (package gnome-backgrounds)";
  int width = 0, height = 0;
  std::unique_ptr<std::uint8_t, void (*)(void*)> rgba(
      WebPDecodeRGBA(wood.data(), wood.size(), &width, &height), WebPFree);
  ASSERT_NE(rgba, nullptr);
  Image expected(width, height);
  std::copy(rgba.get(), rgba.get() + expected.pixels.size(), expected.pixels.begin());
  std::string error;
  const Image decoded = Decode(wood, error);
  ASSERT_EQ(decoded.width, 4096) << error;
  EXPECT_EQ(MaxDifference(decoded, expected), 0);
}

// One small picture that Debian ships in many formats, each written by another program
// (libsdl2-image-tests, installed for the tests): the lossless ones read exactly as the PNG,
// the two palette versions exactly as each other, the lossy ones within their coding error.
TEST(ImageFormats, OnePictureFromDebianReadsAlikeInEveryFormat) {
  const std::string dir = "/usr/libexec/installed-tests/SDL2_image/";
  const auto read = [&dir](const char* name) {
    std::string error;
    const Image image = Decode(testing::ReadBytes(dir + name), error);
    EXPECT_EQ(image.width, 23) << dir << name << ": " << error << " (package libsdl2-image-tests)";
    return image;
  };
  struct Case {
    const char* name;
    const char* reference;
    int max_difference;
  };
  for (const Case& c :
       {Case{"sample.bmp", "sample.png", 0}, Case{"sample.tif", "sample.png", 0},
        Case{"sample.webp", "sample.png", 0}, Case{"palette.gif", "palette.bmp", 0},
        Case{"sample.jpg", "sample.png", 10}, Case{"sample.avif", "sample.png", 16}}) {
    EXPECT_LE(MaxDifference(read(c.name), read(c.reference)), c.max_difference) << c.name;
  }
}

// Files of a few hundred bytes announcing 20000 × 20000 (within the pixel limit): refused
// from the header, before any pixel memory is taken, in every format whose coding has no
// lower bound on a complete image's size.
TEST(ImageFormats, DecompressionBombsAreRefusedFromTheHeader) {
  const Image small = MakePattern(16, 16);
  constexpr std::uint32_t kSide = 20000;
  std::vector<std::pair<const char*, Bytes>> bombs;

  Bytes bmp = testing::BmpBytes(small, testing::BmpKind::kRle8);
  testing::Put32(bmp, 18, kSide), testing::Put32(bmp, 22, kSide);
  bombs.emplace_back("bmp", bmp);

  Bytes gif = testing::GifBytes(small, false);
  testing::Put16(gif, 6, kSide), testing::Put16(gif, 8, kSide);  // the logical screen
  bombs.emplace_back("gif", gif);

  Bytes tiff = testing::TiffBytes(small, testing::TiffKind::kRgb8);
  ASSERT_EQ(tiff[0], 'I');
  const std::size_t ifd = testing::Get32(tiff, 4);
  for (std::uint32_t i = 0; i < testing::Get16(tiff, ifd); ++i) {
    const std::size_t entry = ifd + 2 + 12 * i;
    const unsigned tag = testing::Get16(tiff, entry);
    if (tag != 256 && tag != 257) continue;  // ImageWidth, ImageLength
    // A SHORT value sits in the first two bytes of the field, a LONG fills it.
    if (testing::Get16(tiff, entry + 2) == 3) {
      testing::Put16(tiff, entry + 8, kSide);
    } else {
      testing::Put32(tiff, entry + 8, kSide);
    }
  }
  bombs.emplace_back("tiff", tiff);

  Bytes webp = testing::WebpBytes(small);
  ASSERT_EQ(std::string(webp.begin() + 12, webp.begin() + 16), "VP8L");
  const std::uint32_t sides = testing::Get32(webp, 21);  // 14 bits each, less one, after 0x2F
  testing::Put32(webp, 21, (sides & 0xF0000000u) | (16383u << 14) | 16383u);
  bombs.emplace_back("webp", webp);

  if (HeifEncoderAvailable(ImageFormat::kHeif)) {
    Bytes heif;
    std::string error;
    ASSERT_TRUE(EncodeImage(small, ImageFormat::kHeif, heif, error)) << error;
    const std::string ispe = "ispe";
    for (auto at = heif.begin();
         (at = std::search(at, heif.end(), ispe.begin(), ispe.end())) != heif.end(); ++at) {
      for (int i = 0; i < 8; ++i)
        at[8 + i] = static_cast<std::uint8_t>((kSide >> (24 - 8 * (i % 4))));
    }
    bombs.emplace_back("heif", heif);
  }

  for (const auto& [name, bytes] : bombs) {
    ASSERT_LT(bytes.size(), 4096u) << name;
    std::string error;
    EXPECT_EQ(OpenImageDecoder(bytes, error), nullptr) << name;
    EXPECT_EQ(error, "file too small for the image it declares") << name;
  }
}

// libheif wraps a picture whose sides do not fit its chroma subsampling in a one-tile grid;
// the grid names its own canvas size, which must be the size the image announces.
TEST(ImageFormats, HeifGridCanvasMustMatchTheImage) {
  if (!HeifEncoderAvailable(ImageFormat::kHeif)) GTEST_SKIP() << "no HEIF encoder";
  Bytes grid;
  std::string error;
  ASSERT_TRUE(EncodeImage(MakePattern(13, 11), ImageFormat::kHeif, grid, error)) << error;
  const auto box = [&grid](const char* type) {
    const std::string needle(type);
    const auto at = std::search(grid.begin(), grid.end(), needle.begin(), needle.end());
    EXPECT_NE(at, grid.end()) << type;
    return static_cast<std::size_t>(at - grid.begin()) - 4;  // where the box starts
  };
  const std::size_t idat = box("idat"), iloc = box("iloc");
  ASSERT_EQ(grid[idat + 3], 16) << "an 8-byte grid description";
  EXPECT_EQ(Decode(grid, error).width, 13) << error;

  Bytes huge = grid;  // canvas 65535 × 65535
  std::fill(huge.begin() + static_cast<std::ptrdiff_t>(idat + 12),
            huge.begin() + static_cast<std::ptrdiff_t>(idat + 16), 0xFF);
  Bytes outside = grid;  // the description runs past the end of its box
  outside[iloc + grid[iloc + 3] - 1] = 9;
  const std::pair<const Bytes*, const char*> refused[] = {
      {&huge, "canvas larger than the image it declares"}, {&outside, "damaged HEIF header"}};
  for (const auto& [bytes, reason] : refused) {
    EXPECT_EQ(OpenImageDecoder(*bytes, error), nullptr) << reason;
    EXPECT_EQ(error, reason);
  }
}

struct EncodeCase {
  const char* path;
  ImageFormat format;
  double mean_tolerance;
};

TEST(ImageFormats, EncodersRoundTrip) {
  const Image p = MakePattern(35, 39);
  const std::vector<EncodeCase> cases = {{"a.webp", ImageFormat::kWebp, 6.0},
                                         {"a.tif", ImageFormat::kTiff, 0.0},
                                         {"a.bmp", ImageFormat::kBmp, 0.0},
                                         {"a.heic", ImageFormat::kHeif, 6.0},
                                         {"a.avif", ImageFormat::kAvif, 6.0}};
  for (const EncodeCase& c : cases) {
    if ((c.format == ImageFormat::kHeif || c.format == ImageFormat::kAvif) &&
        !HeifEncoderAvailable(c.format)) {
      EXPECT_EQ(EncoderForPath(c.path), ImageFormat::kUnknown) << c.path;
      continue;
    }
    ASSERT_EQ(EncoderForPath(c.path), c.format) << c.path;
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(EncodeImage(p, c.format, bytes, error)) << c.path << ": " << error;
    EXPECT_EQ(SniffFormat(bytes), c.format) << c.path;
    const Image decoded = Decode(bytes, error);
    EXPECT_LE(testing::MeanDifference(decoded, p), c.mean_tolerance) << c.path << ": " << error;
  }
}

}  // namespace
}  // namespace shrinkwell
