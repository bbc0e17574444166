// The memory estimate read from a file's header, before a photo is begun.
#include "image/decode_memory.h"

#include <gtest/gtest.h>
#include <png.h>

#include "fixture_formats.h"
#include "fixture_images.h"
#include "image/codec/image_encoder.h"
#include "image/decode_bounds.h"

namespace shrinkwell {
namespace {

using testing::JpegBytes;
using testing::JpegKind;
using testing::MakePattern;

DecodeMemory Estimate(const std::vector<std::uint8_t>& bytes, std::size_t head = 65536) {
  return EstimateDecodeMemory(
      std::span<const std::uint8_t>(bytes.data(), std::min(head, bytes.size())));
}

TEST(DecodeMemory, ProgressiveJpegCountsEveryCoefficientOfTheWholeImage) {
  const Image image = MakePattern(640, 480);
  // 4:2:0: 80 × 60 luma blocks and 40 × 30 blocks of each chroma, 64 two-byte coefficients.
  const DecodeMemory progressive = Estimate(JpegBytes(image, JpegKind::kProgressive));
  ASSERT_TRUE(progressive.known);
  EXPECT_EQ(progressive.width, 640);
  EXPECT_EQ(progressive.height, 480);
  EXPECT_EQ(progressive.decoder_bytes, (80u * 60 + 2 * 40u * 30) * 128 + kDecoderStateBytes);

  const DecodeMemory sequential = Estimate(JpegBytes(image, JpegKind::kBaseline));
  ASSERT_TRUE(sequential.known);
  EXPECT_EQ(sequential.width, 640);
  EXPECT_LT((sequential.decoder_bytes - kDecoderStateBytes) * 10,
            progressive.decoder_bytes - kDecoderStateBytes);  // a few rows only

  // A sequential file whose first scan lacks a component is held whole, as a progressive one.
  const DecodeMemory per_component = Estimate(JpegBytes(image, JpegKind::kScanPerComponent));
  ASSERT_TRUE(per_component.known);
  EXPECT_EQ(per_component.decoder_bytes, progressive.decoder_bytes);
}

TEST(DecodeMemory, PngCountsTheWholeDecodedImage) {
  const Image image = MakePattern(300, 200);
  const DecodeMemory eight = Estimate(testing::PngBytes(image, {PNG_COLOR_TYPE_RGB, 8}));
  const DecodeMemory sixteen = Estimate(testing::PngBytes(image, {PNG_COLOR_TYPE_RGB, 16}));
  ASSERT_TRUE(eight.known && sixteen.known);
  EXPECT_EQ(eight.decoder_bytes, 300u * 200 * 4 + kDecoderStateBytes);
  EXPECT_EQ(sixteen.decoder_bytes, 300u * 200 * 8 + kDecoderStateBytes);
}

TEST(DecodeMemory, HeadersItCannotReadAreUnknown) {
  const auto jpeg = JpegBytes(MakePattern(64, 48), JpegKind::kProgressive);
  // An application segment as large as the head, so the frame header lies beyond it.
  std::vector<std::uint8_t> late = {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF};
  late.resize(2 + 2 + 0xFFFF, 0);
  late.insert(late.end(), jpeg.begin() + 2, jpeg.end());
  std::vector<std::uint8_t> forged = jpeg;
  for (std::size_t i = 2; i + 9 < forged.size(); ++i) {
    if (forged[i] == 0xFF && forged[i + 1] == 0xC2) forged[i + 9] = 200;  // 200 components
  }
  const std::vector<std::vector<std::uint8_t>> unknown = {
      {},
      {'h', 'e', 'l', 'l', 'o'},
      {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02},  // scan data before any frame header
      std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 20),
      late,
      forged,
  };
  for (std::size_t i = 0; i < unknown.size(); ++i) {
    EXPECT_FALSE(Estimate(unknown[i]).known) << "case " << i;
  }
  EXPECT_TRUE(Estimate(late, late.size()).known);  // read whole, the header is found
}

std::vector<std::uint8_t> Encoded(const Image& image, ImageFormat format) {
  std::vector<std::uint8_t> out;
  std::string error;
  EXPECT_TRUE(EncodeImage(image, format, out, error)) << error;
  return out;
}

// A header that gives no size, or lies where the estimate does not read, counts as the
// largest image the format's decoder takes from a file of that size (a small file: every
// format's floor of kAlwaysPlausiblePixels, a PNG its Deflate data's bound), held the costliest way: at least a byte a pixel
// for GIF and BMP, the whole-image buffer and more for the others.
TEST(DecodeMemory, AHeaderWithoutTheSizeCountsTheWorstCase) {
  using namespace testing;
  const Image image = MakeScene(120, 90);
  auto cut = [](std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
  };
  auto tiff_pointing_away = TiffBytes(image, TiffKind::kRgb8);
  Put32(tiff_pointing_away, 4, 0x7FFFFFF0);  // the first directory past the end
  auto gif_late_frame = GifBytes(image, false);
  gif_late_frame.resize(13);  // the screen, no colour table, then an extension's 64 KiB
  for (int block = 0; block < 300; ++block) {
    gif_late_frame.insert(gif_late_frame.end(), {0x21, 0xFE});
    gif_late_frame.resize(gif_late_frame.size() + 256, 0xFF);  // sub-blocks of 255 bytes
    gif_late_frame.push_back(0);
  }
  auto webp_unknown_chunk = WebpBytes(image);
  std::copy_n("VP9L", 4, webp_unknown_chunk.begin() + 12);
  const auto heif = Encoded(image, ImageFormat::kHeif);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    std::uint64_t least_bytes_per_pixel;
  };
  for (const Case& c : {
           Case{"jpeg cut before its frame header", cut(JpegBytes(image), 20), 20},
           Case{"png cut in its IHDR", cut(PngBytes(image, {2, 8}), 24), 8},
           Case{"webp of an unknown chunk", webp_unknown_chunk, 13},
           Case{"tiff directory past the end", tiff_pointing_away, 20},
           Case{"gif frame past the first 64 KiB", gif_late_frame, 1},
           Case{"bmp cut in its header", cut(BmpBytes(image, BmpKind::kRle8), 20), 5},
           Case{"heif without its meta box", cut(heif, 40), 24},
       }) {
    const DecodeMemory memory = Estimate(c.file, c.file.size());
    EXPECT_FALSE(memory.known) << c.name;
    const std::uint64_t size = c.file.size();
    const std::uint64_t largest = c.name[0] == 'p' ? (size + 1) * 1032 * 8  // 1 bit a pixel
                                                   : std::max(kAlwaysPlausiblePixels, size * 1024);
    EXPECT_EQ(memory.pixels, largest) << c.name;
    EXPECT_GE(memory.decoder_bytes, memory.pixels * c.least_bytes_per_pixel) << c.name;
  }
  // A larger file may declare more, up to what the decoders take at all.
  auto big_tiff = tiff_pointing_away;
  big_tiff.resize(256u << 10);
  EXPECT_EQ(Estimate(big_tiff, big_tiff.size()).pixels, (256u << 10) * kMaxPixelsPerByte);
  big_tiff.resize(600u << 20);
  EXPECT_EQ(Estimate(big_tiff, big_tiff.size()).pixels, kMaxPixels);
}

// A TIFF's first directory is read wherever it lies: libtiff writes it after the image data.
TEST(DecodeMemory, ReadsATiffDirectoryPastTheFirst64KiB) {
  const Image image = testing::MakePattern(400, 300);
  const auto tiff = testing::TiffBytes(image, testing::TiffKind::kRgb16);
  ASSERT_GT(testing::Get32(tiff, 4), 65536u);
  const DecodeMemory memory = Estimate(tiff, tiff.size());
  ASSERT_TRUE(memory.known);
  EXPECT_EQ(memory.width, 400);
  EXPECT_EQ(memory.height, 300);
}

// What the decoder of each format holds, read from the header of a file made by the
// libraries we decode with (or by hand): the figures of decode_memory_formats.h, which
// bench/probes/decoder_memory_probe shows are at least what each decoder takes.
struct HeaderCase {
  const char* name;
  std::vector<std::uint8_t> file;
  int width, height;
  std::uint64_t decoder_bytes;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class DecodeMemoryOf : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(DecodeMemoryOf, ReadsTheSidesAndWhatTheDecoderHolds) {
  const HeaderCase& c = GetParam();
  const DecodeMemory memory = Estimate(c.file, c.file.size());
  ASSERT_TRUE(memory.known);
  EXPECT_EQ(memory.width, c.width);
  EXPECT_EQ(memory.height, c.height);
  EXPECT_EQ(memory.pixels, std::uint64_t(c.width) * c.height);
  EXPECT_EQ(memory.decoder_bytes, c.decoder_bytes + kDecoderStateBytes);
}

constexpr std::uint64_t kW = 300, kH = 200, kPixels = kW * kH;
constexpr std::uint64_t kWebpRows = kW * 256;
constexpr std::uint64_t kLibtiff = 1u << 20;

std::vector<HeaderCase> HeaderCases() {
  using namespace testing;
  const Image image = MakeScene(kW, kH);
  const Image small = MakeScene(100, 80);
  return {
      {"WebpLossy", Encoded(image, ImageFormat::kWebp), kW, kH, kPixels * 4 + kWebpRows},
      {"WebpLossless", WebpBytes(image), kW, kH, kPixels * 9 + kWebpRows},
      // VP8X, an ICC profile's chunk, then VP8L
      {"WebpExtendedLossless", WebpBytes(image, DisplayP3Profile()), kW, kH,
       kPixels * 9 + kWebpRows},
      {"WebpAnimation", AnimatedWebpBytes(image, MakeScene(kW, kH, 2)), kW, kH, kPixels * 13 + kWebpRows},
      // strips of 7 rows of 3 or 6 bytes a pixel; 29 strips
      {"TiffRgb8", TiffBytes(image, TiffKind::kRgb8), kW, kH,
       kPixels * 4 + kW * 3 * 7 + 29 * 16 + kLibtiff},
      {"TiffRgb16", TiffBytes(image, TiffKind::kRgb16), kW, kH,
       kPixels * 4 + kW * 6 * 7 + 29 * 16 + kLibtiff},
      // tiles of 16 × 16, 4 bytes a pixel: 19 × 13 tiles
      {"TiffCmykTiled", TiffBytes(image, TiffKind::kCmyk8Tiled), kW, kH,
       kPixels * 4 + 16 * 16 * 4 + 19 * 13 * 16 + kLibtiff},
      {"Gif", GifBytes(small, false), 100, 80, 100 * 80 + 100 * 4},
      // a 100 × 80 frame at (250, 10) enlarges a 300 × 60 screen to 350 × 90
      {"GifFramePastTheScreen", GifBytes(small, true, 250, 10, 300, 60), 350, 90,
       100 * 80 + 350 * 4},
      {"BmpRgb24", BmpBytes(image, BmpKind::kRgb24TopDown), kW, kH, kW * 4},
      {"BmpRle8", BmpBytes(image, BmpKind::kRle8), kW, kH, kPixels + kW * 4},
      {"Heic", Encoded(image, ImageFormat::kHeif), kW, kH, kPixels * 16},
      {"Avif", Encoded(image, ImageFormat::kAvif), kW, kH, kPixels * 16},
  };
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeMemoryOf, ::testing::ValuesIn(HeaderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shrinkwell
