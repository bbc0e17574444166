// The memory an encode takes besides the image: it counts at least the output's own bytes,
// grows with the image, and is nothing for a format with no encoder.
#include "image/encode_memory.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/heif_encoder.h"
#include "image/codec/image_encoder.h"

namespace shrinkwell {
namespace {

// A line of /proc/self/status, in KiB.
std::uint64_t StatusKib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::strtoull(line.c_str() + std::strlen(field), nullptr, 10);
  }
  return 0;
}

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

// libjxl's encoder holds many times the image at its higher efforts: the estimate is checked
// against the peak it really reaches, in a child process of its own (as
// bench/probes/encoder_memory_probe measures it).
TEST(EncodeMemoryTest, JpegXlEstimateCoversTheEncodersPeak) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory and quarantine are no encoder's";
#endif
  const Image image = testing::MakeScene(1024, 768, 7);
  const std::uint64_t pixels = 1024 * 768;
  for (const bool max_effort : {false, true}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
      const std::uint64_t before = StatusKib("VmRSS:");
      std::vector<std::uint8_t> out;
      std::string error;
      EncodeSettings settings;
      settings.max_effort = max_effort;
      settings.chosen_format = true;
      if (!EncodeImage(image, ImageFormat::kJxl, out, error, settings)) _exit(2);
      const std::uint64_t rise = (StatusKib("VmHWM:") - before) * 1024;
      _exit(rise <= EstimateEncodeMemory(ImageFormat::kJxl, max_effort, pixels) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << (max_effort ? "max effort: " : "default effort: ")
                                      << (WEXITSTATUS(status) == 2 ? "the encode failed"
                                                                   : "the peak passed the estimate");
  }
}

TEST(EncodeMemoryTest, NothingForFormatsWithoutEncoder) {
  EXPECT_EQ(EstimateEncodeMemory(ImageFormat::kGif, false, 1'000'000), 0u);
  EXPECT_EQ(EstimateEncodeMemory(ImageFormat::kUnknown, true, 1'000'000), 0u);
}

}  // namespace
}  // namespace shrinkwell
