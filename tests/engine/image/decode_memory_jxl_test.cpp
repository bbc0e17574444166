// The JPEG XL decoder's memory estimate from its header: each kind of file counted at no less
// than the peak bench/jxl_decode_memory.py measured for libjxl 0.7 and our decoder together,
// an alpha and an animation counted on top of the colour, and all of it within the worst case
// a header that gives no size falls back on.
#include <jxl/encode.h>
#include <jxl/encode_cxx.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/jxl_output.h"
#include "image/decode_memory.h"
#include "image/decode_memory_formats.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A lossy file of `frames` frames (two or more: an animation), RGB or RGBA.
Bytes JxlFile(const Image& image, bool alpha, int frames) {
  const JxlEncoderPtr encoder = JxlEncoderMake(nullptr);
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = image.width;
  info.ysize = image.height;
  info.bits_per_sample = 8;
  info.uses_original_profile = JXL_FALSE;
  if (alpha) {
    info.num_extra_channels = 1;
    info.alpha_bits = 8;
  }
  if (frames > 1) {
    info.have_animation = JXL_TRUE;
    info.animation.tps_numerator = 10;
    info.animation.tps_denominator = 1;
  }
  JxlColorEncoding srgb;
  JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
  JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
  if (JxlEncoderSetBasicInfo(encoder.get(), &info) != JXL_ENC_SUCCESS ||
      JxlEncoderSetColorEncoding(encoder.get(), &srgb) != JXL_ENC_SUCCESS ||
      JxlEncoderSetFrameDistance(frame, 2.0f) != JXL_ENC_SUCCESS) {
    return {};
  }
  const std::uint32_t channels = alpha ? 4 : 3;
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      pixels.insert(pixels.end(), image.Row(y) + x * kBytesPerPixel,
                    image.Row(y) + x * kBytesPerPixel + channels);
    }
  }
  const JxlPixelFormat format = {channels, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  for (int i = 0; i < frames; ++i) {
    if (JxlEncoderAddImageFrame(frame, &format, pixels.data(), pixels.size()) !=
        JXL_ENC_SUCCESS) {
      return {};
    }
  }
  JxlEncoderCloseInput(encoder.get());
  Bytes out;
  std::string error;
  return DrainJxlEncoder(encoder.get(), out, error) ? out : Bytes{};
}

struct JxlKind {
  const char* name;
  bool alpha;
  int frames;
  // The most bytes a pixel the bench measured for files of this kind (12 and 48 MP, one
  // thread), the output buffer included.
  double measured_bytes_per_pixel;
};

void PrintTo(const JxlKind& kind, std::ostream* os) { *os << kind.name; }

class JxlDecodeMemoryTest : public ::testing::TestWithParam<JxlKind> {};

// Bytes a pixel the estimate counts for the decoder, beyond the state every decoder has.
double CountedPerPixel(const DecodeMemory& memory) {
  return static_cast<double>(memory.decoder_bytes - kDecoderStateBytes) /
         static_cast<double>(memory.pixels);
}

TEST_P(JxlDecodeMemoryTest, CountsNoLessThanMeasuredAndNoMoreThanTheWorst) {
  const JxlKind& kind = GetParam();
  const Bytes file = JxlFile(testing::MakePattern(67, 45), kind.alpha, kind.frames);
  ASSERT_FALSE(file.empty());
  const DecodeMemory memory = EstimateDecodeMemory(file);
  ASSERT_TRUE(memory.known);
  ASSERT_EQ(memory.pixels, 67u * 45u);
  EXPECT_GE(CountedPerPixel(memory), kind.measured_bytes_per_pixel);
  EXPECT_LE(memory.decoder_bytes, JxlWorstBytes(memory.pixels) + kDecoderStateBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, JxlDecodeMemoryTest,
    ::testing::Values(JxlKind{"Still", false, 1, 18.4},  // lossy modular, the most of a still
                      JxlKind{"StillWithAlpha", true, 1, 35.4},
                      JxlKind{"AnimationWithAlpha", true, 2, 63.2}),
    [](const ::testing::TestParamInfo<JxlKind>& info) { return info.param.name; });

// An alpha and an animation each hold more than the colour alone; an animation's frame is
// kept whole besides the one decoded, at least as much again.
TEST(JxlDecodeMemoryRuleTest, AlphaAndAnimationCountOnTopOfTheColour) {
  const Image image = testing::MakePattern(67, 45);
  const auto counted = [&](bool alpha, int frames) {
    return CountedPerPixel(EstimateDecodeMemory(JxlFile(image, alpha, frames)));
  };
  const double still = counted(false, 1);
  const double with_alpha = counted(true, 1);
  EXPECT_GT(with_alpha, still);
  EXPECT_GE(counted(false, 3), 2 * still);
  EXPECT_GE(counted(true, 2), 2 * with_alpha);
}

}  // namespace
}  // namespace shrinkwell
