// Colours kept true: pixels in an embedded profile's space come out as the sRGB colours they
// stand for, whatever format carries the profile.
#include <gtest/gtest.h>

#include <cmath>

#include "fixture_formats.h"
#include "fixture_images.h"
#include "image/colour_transform.h"
#include "image/image_decoder.h"

namespace shrinkwell {
namespace {

using testing::Bytes;

Image Decode(const Bytes& bytes, std::string& error) {
  class Collect final : public RowSink {
   public:
    void Begin(int width, int height) override { image = Image(width, height); }
    void PushRow(const std::uint8_t* rgbx) noexcept override {
      std::copy(rgbx, rgbx + image.Stride(), image.Row(row++));
    }
    Image image;
    int row = 0;
  } sink;
  auto decoder = OpenImageDecoder(bytes, error);
  if (!decoder || !decoder->ReadRows(sink, 0, 0, error)) return {};
  return std::move(sink.image);
}

int MaxDifference(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return 256;
  int worst = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    if (i % 4 != 3) worst = std::max(worst, std::abs(a.pixels[i] - b.pixels[i]));
  }
  return worst;
}

// Patches of saturated and muted sRGB colours, 16 × 16 pixels each; their centres are far
// from where JPEG's chroma subsampling blends neighbours.
Image Patches() {
  static constexpr std::uint8_t kColours[7][3] = {{200, 30, 40}, {40, 180, 60}, {30, 60, 200},
                                                  {230, 200, 40}, {128, 128, 128}, {90, 60, 50},
                                                  {250, 250, 250}};
  Image image(7 * 16, 16);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      std::copy_n(kColours[x / 16], 3, image.Row(y) + x * 4);
      image.Row(y)[x * 4 + 3] = 255;
    }
  }
  return image;
}

// The largest difference at the patch centres.
int CentreDifference(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return 256;
  int worst = 0;
  for (int x = 8; x < a.width; x += 16) {
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a.Row(8)[x * 4 + c] - b.Row(8)[x * 4 + c]));
  }
  return worst;
}

TEST(Colour, DisplayP3PatchesKeepTheirSrgbAppearance) {
  const Image srgb = Patches();
  const Bytes p3 = testing::DisplayP3Profile();
  const Image in_p3 = testing::FromSrgb(srgb, p3);
  ASSERT_GT(CentreDifference(in_p3, srgb), 20);  // shown unconverted, they would look wrong
  struct Case {
    const char* name;
    Bytes bytes;
    int tolerance;
  };
  const std::vector<Case> cases = {
      {"png", testing::PngWithIcc(in_p3, p3), 2},
      {"tiff", testing::TiffBytes(in_p3, testing::TiffKind::kRgb8, 1, p3), 2},
      {"webp", testing::WebpBytes(in_p3, p3), 2},
      {"jpeg", testing::JpegWithIcc(in_p3, p3), 4}};
  for (const Case& c : cases) {
    std::string error;
    const Image decoded = Decode(c.bytes, error);
    EXPECT_LE(CentreDifference(decoded, srgb), c.tolerance) << c.name << ": " << error;
  }
}

TEST(Colour, GreyProfileIsApplied) {
  const Image srgb = testing::ToGray(testing::MakePattern(35, 39));
  const Bytes gray18 = testing::Gray18Profile();
  const Image stored = testing::FromSrgb(srgb, gray18);
  ASSERT_GT(MaxDifference(stored, srgb), 10);
  std::string error;
  const Image decoded = Decode(testing::TiffBytes(stored, testing::TiffKind::kGray8, 1, gray18), error);
  EXPECT_LE(MaxDifference(decoded, srgb), 3) << error;
}

TEST(Colour, ProfilesThatChangeNothingOrCannotBeReadCostNothing) {
  const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'i', 'c', 'c'};
  EXPECT_EQ(MakeSrgbConverter({}, PixelLayout::kRgbx), nullptr);
  EXPECT_EQ(MakeSrgbConverter(garbage, PixelLayout::kRgbx), nullptr);
  const Bytes srgb = MakeRgbProfile({0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06});
  EXPECT_EQ(MakeSrgbConverter(srgb, PixelLayout::kRgbx), nullptr);
  EXPECT_NE(MakeSrgbConverter(testing::DisplayP3Profile(), PixelLayout::kRgbx), nullptr);
  // An RGB profile cannot describe CMYK rows: the plain formula takes over.
  const auto plain = MakeSrgbConverter(testing::DisplayP3Profile(), PixelLayout::kCmyk);
  ASSERT_NE(plain, nullptr);
  const std::uint8_t cmyk[4] = {255, 0, 128, 51};  // full cyan, no magenta, half yellow, 20% black
  std::uint8_t rgbx[4] = {};
  plain->Convert(cmyk, rgbx, 1);
  EXPECT_EQ(rgbx[0], 0);
  EXPECT_EQ(rgbx[1], 204);
  EXPECT_EQ(rgbx[2], 102);
}

}  // namespace
}  // namespace shrinkwell
