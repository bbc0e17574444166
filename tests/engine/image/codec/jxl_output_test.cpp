// Collecting what libjxl writes: a file larger than the first buffer comes out whole, as a
// decoder reads it back exactly (lossless).
#include "image/codec/jxl_output.h"

#include <gtest/gtest.h>
#include <jxl/encode.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/image_decoder.h"
#include "image/codec/jxl_decoder.h"

namespace shrinkwell {
namespace {

struct EncoderDeleter {
  void operator()(JxlEncoder* encoder) const { JxlEncoderDestroy(encoder); }
};
using Encoder = std::unique_ptr<JxlEncoder, EncoderDeleter>;

// An encoder given `image` losslessly as 8-bit RGBA, its input closed.
Encoder LosslessEncoder(const Image& image) {
  Encoder encoder(JxlEncoderCreate(nullptr));
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = static_cast<std::uint32_t>(image.width);
  info.ysize = static_cast<std::uint32_t>(image.height);
  info.bits_per_sample = 8;
  info.num_color_channels = 3;
  info.num_extra_channels = 1;
  info.alpha_bits = 8;
  info.uses_original_profile = JXL_TRUE;
  EXPECT_EQ(JxlEncoderSetBasicInfo(encoder.get(), &info), JXL_ENC_SUCCESS);
  JxlColorEncoding colour;
  JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
  EXPECT_EQ(JxlEncoderSetColorEncoding(encoder.get(), &colour), JXL_ENC_SUCCESS);
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
  EXPECT_EQ(JxlEncoderSetFrameLossless(settings, JXL_TRUE), JXL_ENC_SUCCESS);
  const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  EXPECT_EQ(JxlEncoderAddImageFrame(settings, &format, image.pixels.data(), image.pixels.size()),
            JXL_ENC_SUCCESS);
  JxlEncoderCloseInput(encoder.get());
  return encoder;
}

TEST(DrainJxlEncoderTest, AFileLargerThanTheFirstBufferComesOutWhole) {
  // Noise: lossless, it takes far more than the first 64 KiB.
  Image noise(256, 256);
  std::mt19937 random(3);
  for (auto& byte : noise.pixels) byte = static_cast<std::uint8_t>(random());
  for (std::size_t i = 3; i < noise.pixels.size(); i += 4) noise.pixels[i] = 255;
  const Encoder encoder = LosslessEncoder(noise);
  std::vector<std::uint8_t> out;
  std::string error;
  ASSERT_TRUE(DrainJxlEncoder(encoder.get(), out, error)) << error;
  EXPECT_GT(out.size(), 64u * 1024);
  auto decoder = OpenJxlDecoder(out, error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(testing::MaxDifference(testing::ReadAllRows(decoder.get(), error), noise), 0) << error;
}

}  // namespace
}  // namespace shrinkwell
