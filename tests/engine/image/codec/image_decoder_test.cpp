// The decoders chosen by content, every JPEG and PNG variant, damaged and hostile headers.
// The formats beyond JPEG and PNG are in image_decoder_formats_test.cpp.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "fixture_images.h"
#include "image/codec/image_decoder.h"
#include "image/codec/image_encoder.h"

namespace shrinkwell {
namespace {

using testing::JpegKind;
using testing::MakePattern;

bool Decode(const std::vector<std::uint8_t>& bytes, Image& out, std::string& error) {
  out = testing::DecodeBytes(bytes, error);
  return out.width > 0;
}

// Mean absolute difference over R, G, B.
double MeanDifference(const Image& a, const Image& b, bool gray = false) {
  double sum = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const std::uint8_t* p = a.Row(y) + x * 4;
      const std::uint8_t* q = b.Row(y) + x * 4;
      for (int c = 0; c < 3; ++c) {
        const int expected = gray ? (q[0] * 77 + q[1] * 150 + q[2] * 29) >> 8 : q[c];
        sum += std::abs(p[c] - expected);
      }
    }
  }
  return sum / (3.0 * a.width * a.height);
}

TEST(JpegDecoder, ReadsEveryKind) {
  const Image pattern = MakePattern(35, 39);
  for (JpegKind kind :
       {JpegKind::kBaseline, JpegKind::kProgressive, JpegKind::kGray, JpegKind::kCmyk}) {
    Image decoded;
    std::string error;
    ASSERT_TRUE(Decode(testing::JpegBytes(pattern, kind), decoded, error)) << error;
    EXPECT_EQ(decoded.width, 35);
    EXPECT_EQ(decoded.height, 39);
    EXPECT_LT(MeanDifference(decoded, pattern, kind == JpegKind::kGray), 4.0)
        << "kind " << static_cast<int>(kind);
  }
}

TEST(PngDecoder, ReadsEveryColourTypeAndDepth) {
  const Image pattern = MakePattern(41, 35);
  const std::vector<testing::PngKind> kinds = {
      {PNG_COLOR_TYPE_GRAY, 1},        {PNG_COLOR_TYPE_GRAY, 2},
      {PNG_COLOR_TYPE_GRAY, 4},        {PNG_COLOR_TYPE_GRAY, 8},
      {PNG_COLOR_TYPE_GRAY, 16},       {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {PNG_COLOR_TYPE_RGB, 8},
      {PNG_COLOR_TYPE_RGB, 16},        {PNG_COLOR_TYPE_RGB_ALPHA, 8},
      {PNG_COLOR_TYPE_RGB_ALPHA, 16},  {PNG_COLOR_TYPE_PALETTE, 8},
      {PNG_COLOR_TYPE_RGB, 8, true},   {PNG_COLOR_TYPE_PALETTE, 8, true}};
  for (const auto& kind : kinds) {
    Image decoded;
    std::string error;
    ASSERT_TRUE(Decode(testing::PngBytes(pattern, kind), decoded, error))
        << "type " << kind.color_type << " depth " << kind.bit_depth << ": " << error;
    EXPECT_EQ(decoded.width, 41);
    EXPECT_EQ(decoded.height, 35);
    const bool gray =
        kind.color_type == PNG_COLOR_TYPE_GRAY || kind.color_type == PNG_COLOR_TYPE_GRAY_ALPHA;
    // Low depths and the palette quantise; full depths must be (nearly) exact.
    const double tolerance = kind.bit_depth < 8 ? 256.0 / (1 << kind.bit_depth)
                             : kind.color_type == PNG_COLOR_TYPE_PALETTE ? 26.0
                                                                         : 1.0;
    EXPECT_LT(MeanDifference(decoded, pattern, gray), tolerance)
        << "type " << kind.color_type << " depth " << kind.bit_depth;
  }
}

TEST(ImageDecoder, ChoosesTheDecoderByContent) {
  const Image pattern = MakePattern(8, 8);
  EXPECT_EQ(SniffFormat(testing::PngBytes(pattern, {PNG_COLOR_TYPE_RGB, 8})), ImageFormat::kPng);
  EXPECT_EQ(SniffFormat(testing::JpegBytes(pattern)), ImageFormat::kJpeg);
  const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  std::string error;
  EXPECT_EQ(OpenImageDecoder(text, error), nullptr);
  EXPECT_EQ(OpenImageDecoder({}, error), nullptr);
}

TEST(ImageDecoder, RefusesDamagedData) {
  const auto jpeg = testing::JpegBytes(MakePattern(64, 64));
  const auto png = testing::PngBytes(MakePattern(64, 64), {PNG_COLOR_TYPE_RGB, 8});
  for (const auto& bytes : {std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2),
                            std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2),
                            std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 20)}) {
    Image decoded;
    std::string error;
    EXPECT_FALSE(Decode(bytes, decoded, error));
    EXPECT_FALSE(error.empty());
  }
}

// A few hundred bytes announcing 60000 × 60000 must be refused before pixels are allocated.
TEST(ImageDecoder, RefusesImagesBeyondThePixelLimit) {
  auto png = testing::PngBytes(MakePattern(4, 4), {PNG_COLOR_TYPE_RGB, 8});
  // IHDR data starts at byte 16: width and height, then the chunk CRC at 29.
  const std::uint8_t huge[8] = {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60};
  std::copy(huge, huge + 8, png.begin() + 16);
  const std::uint32_t crc = crc32(crc32(0, png.data() + 12, 4), png.data() + 16, 13);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  std::string error;
  EXPECT_EQ(OpenImageDecoder(png, error), nullptr);
  EXPECT_EQ(error, "image too large");

  auto jpeg = testing::JpegBytes(MakePattern(4, 4));
  for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
      jpeg[i + 5] = 0xEA, jpeg[i + 6] = 0x60, jpeg[i + 7] = 0xEA, jpeg[i + 8] = 0x60;
      break;
    }
  }
  EXPECT_EQ(OpenImageDecoder(jpeg, error), nullptr);
  EXPECT_EQ(error, "image too large");
}

// Small files that declare images far larger than they can hold, and a progressive file
// that repeats its scans without end: refused before the work, not after it.
TEST(ImageDecoder, RefusesDecompressionBombs) {
  auto png = testing::PngBytes(MakePattern(4, 4), {PNG_COLOR_TYPE_RGB, 8});
  const std::uint8_t big[8] = {0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20};  // 20000 × 20000
  std::copy(big, big + 8, png.begin() + 16);
  const std::uint32_t crc = crc32(crc32(0, png.data() + 12, 4), png.data() + 16, 13);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  std::string error;
  EXPECT_EQ(OpenImageDecoder(png, error), nullptr);
  EXPECT_EQ(error, "file too small for the image it declares");

  auto jpeg = testing::JpegBytes(MakePattern(16, 16));
  for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = 0x4E, jpeg[i + 6] = 0x20, jpeg[i + 7] = 0x4E, jpeg[i + 8] = 0x20;
      break;
    }
  }
  EXPECT_EQ(OpenImageDecoder(jpeg, error), nullptr);
  EXPECT_EQ(error, "file too small for the image it declares");

  // The last scan of a progressive file, repeated 600 times before its end.
  const auto progressive = testing::JpegBytes(MakePattern(64, 64), JpegKind::kProgressive);
  std::size_t last_scan = 0;
  for (std::size_t i = 2; i + 1 < progressive.size(); ++i) {
    if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA) last_scan = i;
  }
  ASSERT_GT(last_scan, 0u);
  std::vector<std::uint8_t> bomb(progressive.begin(), progressive.end() - 2);
  for (int i = 0; i < 600; ++i)
    bomb.insert(bomb.end(), progressive.begin() + last_scan, progressive.end() - 2);
  bomb.insert(bomb.end(), {0xFF, 0xD9});
  auto decoder = OpenImageDecoder(bomb, error);
  ASSERT_NE(decoder, nullptr) << error;
  DiscardingSink discard;
  EXPECT_FALSE(decoder->ReadRows(discard, 0, 0, error));
  EXPECT_EQ(error, "more than 500 scans");
}

// The same JPEG with its frame header (any SOFn) declaring width × height.
std::vector<std::uint8_t> DeclaringSides(std::vector<std::uint8_t> jpeg, int width, int height) {
  for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
    const int m = jpeg[i + 1];
    if (jpeg[i] == 0xFF && m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8), jpeg[i + 6] = height & 0xFF;
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8), jpeg[i + 8] = width & 0xFF;
      return jpeg;
    }
  }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// The last scan of a progressive file repeated `times` times before its end.
std::vector<std::uint8_t> RepeatingLastScan(const std::vector<std::uint8_t>& progressive,
                                            int times) {
  std::size_t last_scan = 0;
  for (std::size_t i = 2; i + 1 < progressive.size(); ++i) {
    if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA) last_scan = i;
  }
  EXPECT_GT(last_scan, 0u);
  std::vector<std::uint8_t> bomb(progressive.begin(), progressive.end() - 2);
  for (int i = 0; i < times; ++i)
    bomb.insert(bomb.end(), progressive.begin() + last_scan, progressive.end() - 2);
  bomb.insert(bomb.end(), {0xFF, 0xD9});
  return bomb;
}

// Arithmetic coding can code a block in a sliver of a bit, so a real file may be tiny: it is
// held to the bound of the other formats that can (a byte for every 1024 pixels past 16
// megapixels) and to the same limit on scans, sequential (SOF9) or progressive (SOF10).
TEST(ImageDecoder, RefusesArithmeticCodedBombs) {
  for (const JpegKind kind : {JpegKind::kArithmetic, JpegKind::kArithmeticProgressive}) {
    const auto small = testing::JpegBytes(MakePattern(16, 16), kind);
    const std::uint8_t frame[2] = {0xFF, kind == JpegKind::kArithmetic ? std::uint8_t{0xC9}
                                                                         : std::uint8_t{0xCA}};
    ASSERT_NE(std::search(small.begin(), small.end(), frame, frame + 2), small.end());
    std::string error;
    EXPECT_EQ(OpenImageDecoder(DeclaringSides(small, 22000, 22000), error), nullptr);
    EXPECT_EQ(error, "file too small for the image it declares");
    // A plain picture of 16 megapixels (about 50 KB) decodes; the same bytes declaring 64
    // megapixels are too few.
    const auto plain = testing::JpegBytes(testing::MakeConstant(4096, 4096, 90, 120, 200), kind);
    Image decoded;
    EXPECT_TRUE(Decode(plain, decoded, error)) << error;
    EXPECT_EQ(OpenImageDecoder(DeclaringSides(plain, 8192, 8192), error), nullptr);
    EXPECT_EQ(error, "file too small for the image it declares");
  }
  const auto bomb = RepeatingLastScan(
      testing::JpegBytes(MakePattern(64, 64), JpegKind::kArithmeticProgressive), 600);
  std::string error;
  auto decoder = OpenImageDecoder(bomb, error);
  ASSERT_NE(decoder, nullptr) << error;
  DiscardingSink discard;
  EXPECT_FALSE(decoder->ReadRows(discard, 0, 0, error));
  EXPECT_EQ(error, "more than 500 scans");
}

}  // namespace
}  // namespace shrinkwell
