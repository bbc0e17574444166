// The encoders chosen by the name's extension, the round trip through JPEG and PNG, and a
// stop that abandons an encode under way.
#include "image/codec/image_encoder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fixture_images.h"
#include "image/codec/image_decoder.h"

namespace shrinkwell {
namespace {

using testing::MakePattern;

bool Decode(const std::vector<std::uint8_t>& bytes, Image& out, std::string& error) {
  out = testing::DecodeBytes(bytes, error);
  return out.width > 0;
}

// Mean absolute difference over R, G, B.
double MeanDifference(const Image& a, const Image& b) {
  double sum = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const std::uint8_t* p = a.Row(y) + x * 4;
      const std::uint8_t* q = b.Row(y) + x * 4;
      for (int c = 0; c < 3; ++c) sum += std::abs(p[c] - q[c]);
    }
  }
  return sum / (3.0 * a.width * a.height);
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
