// The qualities outputs take when none is asked for: the words the fronts show must be what
// the encoders do with quality 0.
#include "output_quality.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/image_encoder.h"

namespace shrinkwell {
namespace {

struct DefaultCase {
  const char* name;
  ImageFormat format;
  bool chosen_format;
  int quality;  // what quality 0 must stand for
};

void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.name; }

class OutputQualityTest : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(OutputQualityTest, QualityZeroEncodesAsTheNamedDefault) {
  const DefaultCase& c = GetParam();
  const Image image = testing::MakeScene(96, 64);
  std::vector<std::uint8_t> by_default, named;
  std::string error;
  EncodeSettings settings;
  settings.chosen_format = c.chosen_format;
  ASSERT_TRUE(EncodeImage(image, c.format, by_default, error, settings)) << error;
  settings.quality = c.quality;
  ASSERT_TRUE(EncodeImage(image, c.format, named, error, settings)) << error;
  EXPECT_EQ(by_default, named);
  // And the default is a real choice: another quality gives other bytes.
  settings.quality = c.quality - 10;
  std::vector<std::uint8_t> other;
  ASSERT_TRUE(EncodeImage(image, c.format, other, error, settings)) << error;
  EXPECT_NE(by_default, other);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, OutputQualityTest,
    ::testing::Values(DefaultCase{"Jpeg", ImageFormat::kJpeg, false, kJpegQuality},
                      DefaultCase{"JpegChosen", ImageFormat::kJpeg, true, kJpegQuality},
                      DefaultCase{"WebpChosen", ImageFormat::kWebp, true, kWebpDefaultQuality},
                      // Over a WebP photo, its encoder keeps libwebp's own default.
                      DefaultCase{"WebpKept", ImageFormat::kWebp, false, 75}),
    [](const ::testing::TestParamInfo<DefaultCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shrinkwell
