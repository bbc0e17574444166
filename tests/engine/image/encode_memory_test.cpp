// The memory an encode takes besides the image: it counts at least the output's own bytes,
// grows with the image, and is nothing for a format with no encoder.
#include "image/encode_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/heif_encoder.h"
#include "image/codec/image_encoder.h"

namespace shrinkwell {
namespace {

struct FormatCase {
  const char* name;
  ImageFormat format;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class EncodeMemoryTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(EncodeMemoryTest, CountsAtLeastTheOutputAndGrowsWithTheImage) {
  const ImageFormat format = GetParam().format;
  if ((format == ImageFormat::kHeif || format == ImageFormat::kAvif) &&
      !HeifEncoderAvailable(format)) {
    GTEST_SKIP() << "libheif has no encoder for it";
  }
  // Grain that compresses badly, so that the output is as large as a photo's gets.
  const Image image = testing::MakeScene(128, 96, 7);
  const std::uint64_t pixels = 128 * 96;
  for (const bool max_effort : {false, true}) {
    std::vector<std::uint8_t> out;
    std::string error;
    EncodeSettings settings;
    settings.quality = 100;
    settings.max_effort = max_effort;
    ASSERT_TRUE(EncodeImage(image, format, out, error, settings)) << error;
    EXPECT_GE(EstimateEncodeMemory(format, max_effort, pixels), out.size());
    EXPECT_GT(EstimateEncodeMemory(format, max_effort, 4 * pixels),
              EstimateEncodeMemory(format, max_effort, pixels));
  }
  EXPECT_EQ(EstimateEncodeMemory(format, false, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EncodeMemoryTest,
    ::testing::Values(FormatCase{"Jpeg", ImageFormat::kJpeg}, FormatCase{"Png", ImageFormat::kPng},
                      FormatCase{"Webp", ImageFormat::kWebp}, FormatCase{"Tiff", ImageFormat::kTiff},
                      FormatCase{"Bmp", ImageFormat::kBmp}, FormatCase{"Heif", ImageFormat::kHeif},
                      FormatCase{"Avif", ImageFormat::kAvif}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST(EncodeMemoryTest, MaxEffortJpegHoldsEveryCoefficient) {
  // A progressive JPEG holds a coefficient (two bytes) of every sample of its image.
  const std::uint64_t pixels = 1'000'000;
  EXPECT_GE(EstimateEncodeMemory(ImageFormat::kJpeg, true, pixels), 3 * 2 * pixels);
  EXPECT_GT(EstimateEncodeMemory(ImageFormat::kJpeg, true, pixels),
            EstimateEncodeMemory(ImageFormat::kJpeg, false, pixels));
}

TEST(EncodeMemoryTest, NothingForFormatsWithoutEncoder) {
  EXPECT_EQ(EstimateEncodeMemory(ImageFormat::kGif, false, 1'000'000), 0u);
  EXPECT_EQ(EstimateEncodeMemory(ImageFormat::kUnknown, true, 1'000'000), 0u);
}

}  // namespace
}  // namespace shrinkwell
