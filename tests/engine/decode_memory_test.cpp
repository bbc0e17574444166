// The memory estimate read from a file's header, before a photo is begun.
#include "image/decode_memory.h"

#include <gtest/gtest.h>
#include <png.h>

#include "fixture_images.h"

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
  EXPECT_EQ(progressive.decoder_bytes, (80u * 60 + 2 * 40u * 30) * 128);

  const DecodeMemory sequential = Estimate(JpegBytes(image, JpegKind::kBaseline));
  ASSERT_TRUE(sequential.known);
  EXPECT_EQ(sequential.width, 640);
  EXPECT_LT(sequential.decoder_bytes * 10, progressive.decoder_bytes);  // a few rows only
}

TEST(DecodeMemory, PngCountsTheWholeDecodedImage) {
  const Image image = MakePattern(300, 200);
  const DecodeMemory eight = Estimate(testing::PngBytes(image, {PNG_COLOR_TYPE_RGB, 8}));
  const DecodeMemory sixteen = Estimate(testing::PngBytes(image, {PNG_COLOR_TYPE_RGB, 16}));
  ASSERT_TRUE(eight.known && sixteen.known);
  EXPECT_EQ(eight.decoder_bytes, 300u * 200 * 4);
  EXPECT_EQ(sixteen.decoder_bytes, 300u * 200 * 8);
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

}  // namespace
}  // namespace shrinkwell
