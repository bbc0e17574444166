// The header readers behind the decode-memory estimate, one for each format: each gives the
// sides its header states, nothing for a header cut short, and the worst cases they fall
// back on stay within the pixel limit.
#include "image/decode_memory_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fixture_formats.h"
#include "fixture_images.h"
#include "image/codec/heif_encoder.h"

namespace shrinkwell {
namespace {

using testing::Bytes;

struct ReaderCase {
  const char* name;
  ImageFormat format;
  std::function<Bytes(const Image&)> make;
  std::function<std::optional<DecodeMemory>(const FileBytes&, Head)> read;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class HeaderReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(HeaderReaderTest, GivesTheStoredSidesAndNothingForAHeadCutShort) {
  const ReaderCase& c = GetParam();
  const Image image = testing::MakePattern(41, 35);
  const Bytes file = c.make(image);
  ASSERT_FALSE(file.empty());
  const MemoryFileBytes bytes(file);
  const Head head(file.data(), std::min<std::size_t>(file.size(), 65536));
  const std::optional<DecodeMemory> memory = c.read(bytes, head);
  ASSERT_TRUE(memory.has_value());
  EXPECT_TRUE(memory->known);
  if (c.format == ImageFormat::kHeif) {
    // The largest coded image any item declares, which the codec pads to whole blocks.
    EXPECT_GE(memory->width, 41);
    EXPECT_GE(memory->height, 35);
  } else {
    EXPECT_EQ(memory->width, 41);
    EXPECT_EQ(memory->height, 35);
  }
  EXPECT_EQ(memory->pixels, std::uint64_t(memory->width) * memory->height);
  // The decoder's state at least, and no more than the format's worst case.
  EXPECT_GE(memory->decoder_bytes, kDecoderStateBytes);
  EXPECT_LE(memory->decoder_bytes, WorstDecoderBytes(c.format, memory->pixels) + kDecoderStateBytes);

  const Bytes cut(file.begin(), file.begin() + 8);
  const MemoryFileBytes cut_bytes(cut);
  EXPECT_FALSE(c.read(cut_bytes, Head(cut)).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, HeaderReaderTest,
    ::testing::Values(
        ReaderCase{"Jpeg", ImageFormat::kJpeg,
                   [](const Image& i) { return testing::JpegBytes(i); }, JpegDecodeMemory},
        ReaderCase{"ProgressiveJpeg", ImageFormat::kJpeg,
                   [](const Image& i) { return testing::JpegBytes(i, testing::JpegKind::kProgressive); },
                   JpegDecodeMemory},
        ReaderCase{"Png", ImageFormat::kPng,
                   [](const Image& i) { return testing::PngBytes(i, {2, 8}); },
                   [](const FileBytes&, Head h) { return PngDecodeMemory(h); }},
        ReaderCase{"Webp", ImageFormat::kWebp, [](const Image& i) { return testing::WebpBytes(i); },
                   WebpDecodeMemory},
        ReaderCase{"Gif", ImageFormat::kGif,
                   [](const Image& i) { return testing::GifBytes(i, false); },
                   [](const FileBytes&, Head h) { return GifDecodeMemory(h); }},
        ReaderCase{"Bmp", ImageFormat::kBmp,
                   [](const Image& i) { return testing::BmpBytes(i, testing::BmpKind::kRgb24TopDown); },
                   [](const FileBytes&, Head h) { return BmpDecodeMemory(h); }},
        ReaderCase{"Tiff", ImageFormat::kTiff,
                   [](const Image& i) { return testing::TiffBytes(i, testing::TiffKind::kRgb8); },
                   TiffDecodeMemory},
        ReaderCase{"Heif", ImageFormat::kHeif,
                   [](const Image& i) {
                     std::vector<std::uint8_t> out;
                     std::string error;
                     if (!HeifEncoderAvailable(ImageFormat::kHeif) ||
                         !EncodeHeif(i, ImageFormat::kHeif, 50, out, error)) {
                       out.clear();
                     }
                     return out;
                   },
                   HeifDecodeMemory}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST(DecodeMemoryFormatsTest, WorstCaseIsEachFormatsOwn) {
  const std::uint64_t pixels = 12'000'000;
  EXPECT_EQ(WorstDecoderBytes(ImageFormat::kJpeg, pixels), JpegWorstBytes(pixels));
  EXPECT_EQ(WorstDecoderBytes(ImageFormat::kPng, pixels), PngWorstBytes(pixels));
  EXPECT_EQ(WorstDecoderBytes(ImageFormat::kWebp, pixels), WebpWorstBytes(pixels));
  EXPECT_EQ(WorstDecoderBytes(ImageFormat::kGif, pixels), GifWorstBytes(pixels));
  EXPECT_EQ(WorstDecoderBytes(ImageFormat::kBmp, pixels), BmpWorstBytes(pixels));
  EXPECT_EQ(WorstDecoderBytes(ImageFormat::kTiff, pixels), TiffWorstBytes(pixels));
  EXPECT_EQ(WorstDecoderBytes(ImageFormat::kHeif, pixels), HeifWorstBytes(pixels));
}

TEST(DecodeMemoryFormatsTest, LargestImageGrowsWithTheFileUpToThePixelLimit) {
  for (const ImageFormat f : {ImageFormat::kJpeg, ImageFormat::kPng, ImageFormat::kWebp,
                              ImageFormat::kGif, ImageFormat::kBmp, ImageFormat::kTiff,
                              ImageFormat::kHeif}) {
    std::uint64_t before = 0;
    for (const std::uint64_t bytes : {0ull, 1000ull, 1'000'000ull, 100'000'000ull, 1ull << 40}) {
      const std::uint64_t largest = LargestImage(f, bytes);
      EXPECT_GE(largest, before) << static_cast<int>(f) << " " << bytes;
      EXPECT_LE(largest, static_cast<std::uint64_t>(kMaxPixels));
      before = largest;
    }
    EXPECT_GT(before, 0u);
  }
  // WebP's sides are at most 16383.
  EXPECT_LE(LargestImage(ImageFormat::kWebp, 1ull << 40), 16383u * 16383u);
}

TEST(DecodeMemoryFormatsTest, ReadMemoryAddsTheDecodersState) {
  const DecodeMemory m = ReadMemory(300, 200, 5000);
  EXPECT_TRUE(m.known);
  EXPECT_EQ(m.width, 300);
  EXPECT_EQ(m.height, 200);
  EXPECT_EQ(m.pixels, 60'000u);
  EXPECT_EQ(m.decoder_bytes, 5000 + kDecoderStateBytes);
}

}  // namespace
}  // namespace shrinkwell
