// The image layer: decoders chosen by content, every JPEG and PNG variant, damaged and
// hostile headers, EXIF orientation, and the encoders chosen by extension.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "fixture_formats.h"
#include "fixture_images.h"
#include "fixture_metadata.h"
#include "image/codec/image_decoder.h"
#include "image/codec/image_encoder.h"
#include "image/exif_orientation.h"
#include "image/pixels/orientation.h"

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

TEST(ExifOrientation, ReadsEveryValueAndIgnoresNonsense) {
  for (int value = 1; value <= 8; ++value) {
    const auto jpeg = testing::WithExifOrientation(testing::JpegBytes(MakePattern(8, 6)), value);
    std::string error;
    auto decoder = OpenImageDecoder(jpeg, error);
    ASSERT_NE(decoder, nullptr) << error;
    EXPECT_EQ(static_cast<int>(decoder->Info().orientation), value);
    EXPECT_EQ(decoder->Info().UprightWidth(), value >= 5 ? 6 : 8);
  }
  const std::vector<std::uint8_t> big_endian = {'M',  'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01,
                                                0x12, 0,   3, 0,  0, 0, 1, 0, 6, 0, 0};
  EXPECT_EQ(ParseExifOrientation(big_endian), Orientation::kRotate90);
  const std::vector<std::uint8_t> truncated(big_endian.begin(), big_endian.begin() + 12);
  EXPECT_EQ(ParseExifOrientation(truncated), Orientation::kNormal);
  const std::vector<std::uint8_t> out_of_range = {'I',  'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12,
                                                  0x01, 3,   0,  1, 0, 0, 0, 9, 0, 0, 0};
  EXPECT_EQ(ParseExifOrientation(out_of_range), Orientation::kNormal);
  // One entry of `type` holding `value` (4 bytes, little-endian) in a little-endian block.
  const auto entry = [](std::uint8_t type, std::uint32_t value) {
    std::vector<std::uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, type, 0, 1};
    tiff.resize(26, 0);
    for (int i = 0; i < 4; ++i) tiff[18 + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return tiff;
  };

  const struct {
    std::uint8_t type;
    std::uint32_t value;
    Orientation read;
  } kTypes[] = {{4, 6, Orientation::kRotate90},     {9, 8, Orientation::kRotate270},
                {1, 3, Orientation::kRotate180},    {8, 5, Orientation::kTranspose},
                {4, 0x10006, Orientation::kNormal}, {9, 0xFFFFFFFA, Orientation::kNormal},
                {5, 6, Orientation::kNormal},       {2, 6, Orientation::kNormal}};
  for (const auto& c : kTypes) {
    EXPECT_EQ(ParseExifOrientation(entry(c.type, c.value)), c.read)
        << "type " << int{c.type} << " value " << c.value;
  }
}

// A TIFF's own Orientation tag, of any integer type; a value no orientation has is ignored,
// as readers ignore it, rather than failing the photo.
TEST(ExifOrientation, TiffTagOfAnyIntegerTypeOutOfRangeIgnored) {
  const struct {
    int type, value;
    Orientation read;
  } kCases[] = {{4, 6, Orientation::kRotate90},
                {3, 8, Orientation::kRotate270},
                {4, 9, Orientation::kNormal},
                {3, 0, Orientation::kNormal}};
  for (const auto& c : kCases) {
    const auto tiff = testing::WithMetadata(
        testing::TiffBytes(MakePattern(8, 6), testing::TiffKind::kRgb8), 8, 6,
        {.orientation = c.value, .orientation_type = c.type, .thumbnail = false});
    std::string error;
    auto decoder = OpenImageDecoder(tiff, error);
    ASSERT_NE(decoder, nullptr) << error << " (type " << c.type << ", value " << c.value << ")";
    EXPECT_EQ(decoder->Info().orientation, c.read) << "type " << c.type << ", value " << c.value;
    Image decoded;
    EXPECT_TRUE(Decode(tiff, decoded, error)) << error;
  }
}

TEST(Orientation, TurnsTheCornersWhereTheyBelong) {
  // A 3 × 2 image whose pixels are numbered 0..5 in their first byte.
  Image stored(3, 2);
  for (int i = 0; i < 6; ++i) stored.pixels[i * 4] = static_cast<std::uint8_t>(i);
  struct Expect {
    Orientation o;
    std::vector<int> upright;
  };
  const std::vector<Expect> cases = {{Orientation::kNormal, {0, 1, 2, 3, 4, 5}},
                                     {Orientation::kMirrorHorizontal, {2, 1, 0, 5, 4, 3}},
                                     {Orientation::kRotate180, {5, 4, 3, 2, 1, 0}},
                                     {Orientation::kMirrorVertical, {3, 4, 5, 0, 1, 2}},
                                     {Orientation::kTranspose, {0, 3, 1, 4, 2, 5}},
                                     {Orientation::kRotate90, {3, 0, 4, 1, 5, 2}},
                                     {Orientation::kTransverse, {5, 2, 4, 1, 3, 0}},
                                     {Orientation::kRotate270, {2, 5, 1, 4, 0, 3}}};
  for (const auto& c : cases) {
    const Image upright = ApplyOrientation(stored, c.o);
    std::vector<int> got;
    for (std::size_t i = 0; i < upright.pixels.size(); i += 4) got.push_back(upright.pixels[i]);
    EXPECT_EQ(got, c.upright) << "orientation " << static_cast<int>(c.o);
  }
}

TEST(ImageEncoder, ChoosesTheEncoderByTheNamesExtension) {
  const std::vector<std::pair<const char*, ImageFormat>> cases = {
      {"/p/a.jpg", ImageFormat::kJpeg},    {"/p/B.JPG", ImageFormat::kJpeg},
      {"/p/a.jpeg", ImageFormat::kJpeg},   {"/p/a.Jpe", ImageFormat::kJpeg},
      {"/p/a.jfif", ImageFormat::kJpeg},   {"/p/a.png.small.jpg", ImageFormat::kJpeg},
      {"/p/c.PNG", ImageFormat::kPng},     {"/p/a.gif", ImageFormat::kUnknown},
      {"/p/a.Webp", ImageFormat::kWebp},   {"/p/a.tif", ImageFormat::kTiff},
      {"/p/a.TIFF", ImageFormat::kTiff},   {"/p/a.bmp", ImageFormat::kBmp},
      {"/p/a.heic", ImageFormat::kHeif},   {"/p/a.HEIF", ImageFormat::kHeif},
      {"/p/a.avif", ImageFormat::kAvif},   {"/p/a.webp.txt", ImageFormat::kUnknown},
      {"/p/a.jp2", ImageFormat::kUnknown}, {"/p.jpg/photo", ImageFormat::kUnknown},
      {"/p/jpg", ImageFormat::kUnknown}};
  for (const auto& [path, format] : cases) EXPECT_EQ(EncoderForPath(path), format) << path;
}

TEST(ImageEncoder, RoundTripsThroughJpegAndPng) {
  const Image pattern = MakePattern(41, 35);
  for (ImageFormat format : {ImageFormat::kJpeg, ImageFormat::kPng}) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(EncodeImage(pattern, format, bytes, error)) << error;
    EXPECT_EQ(SniffFormat(bytes), format);
    Image decoded;
    ASSERT_TRUE(Decode(bytes, decoded, error)) << error;
    EXPECT_LT(MeanDifference(decoded, pattern), format == ImageFormat::kPng ? 0.01 : 3.0);
  }
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(EncodeImage(pattern, ImageFormat::kUnknown, bytes, error));
}

// A stop raised once the encode has begun abandons it with nothing produced; a stop never
// raised leaves every byte as an encode without one gives.
TEST(ImageEncoder, AStopAbandonsWebpAndJpegEncodesUnderWay) {
  const Image pattern = MakePattern(131, 97);
  struct Case {
    const char* name;
    ImageFormat format;
    bool max_effort;
  };
  for (const Case& c :
       {Case{"jpeg", ImageFormat::kJpeg, false}, Case{"jpeg max effort", ImageFormat::kJpeg, true},
        Case{"webp", ImageFormat::kWebp, false}}) {
    std::string error;
    std::vector<std::uint8_t> plain;
    ASSERT_TRUE(EncodeImage(pattern, c.format, plain, error, {.max_effort = c.max_effort}))
        << c.name << ": " << error;

    int asked = 0;
    std::vector<std::uint8_t> unstopped;
    ASSERT_TRUE(EncodeImage(pattern, c.format, unstopped, error,
                            {.max_effort = c.max_effort, .stop = [&] { return ++asked < 0; }}))
        << c.name << ": " << error;
    EXPECT_EQ(unstopped, plain) << c.name;
    EXPECT_GT(asked, 1) << c.name << ": the encoder itself asks";

    // Not raised when the encode begins, raised at the encoder's first question.
    asked = 0;
    std::vector<std::uint8_t> stopped;
    EXPECT_FALSE(EncodeImage(pattern, c.format, stopped, error,
                             {.max_effort = c.max_effort, .stop = [&] { return ++asked > 1; }}))
        << c.name;
    EXPECT_TRUE(stopped.empty()) << c.name;
    EXPECT_EQ(asked, 2) << c.name << ": abandoned at the first question";
  }
}

}  // namespace
}  // namespace shrinkwell
