// What one photo is estimated to hold at its peak, before it is begun.
#include "photo/photo_memory.h"

#include <gtest/gtest.h>

#include "fixture_images.h"
#include "fixture_stereo.h"
#include "image/decode_memory.h"
#include "image/encode_memory.h"
#include "image/ssimulacra2/ssimulacra2.h"

namespace shrinkwell {
namespace {

using testing::JpegKind;
using testing::TempDir;

// The decoder is gone before the encoder begins, so the larger of the two counts, beside the
// file and the reduced image; which one depends on the file, the scale and the output. A
// target score's search is counted with the encoder.
TEST(PhotoMemory, CountsTheDecoderOrTheEncoderWhicheverHoldsMore) {
  TempDir dir;
  const Image image = testing::MakePattern(1280, 960);
  const auto sequential = testing::JpegBytes(image, JpegKind::kBaseline);
  const auto progressive = testing::JpegBytes(image, JpegKind::kProgressive);
  testing::WriteBytes(dir / "sequential.jpg", sequential);
  testing::WriteBytes(dir / "progressive.jpg", progressive);
  const auto folder = DirHandle::Open(dir.path());

  struct Case {
    const char* name;
    double scale;
    ImageFormat output;
    bool max_effort;
    bool scored;
    std::uint64_t reduced_pixels;
    bool decoder_holds_more;
  };
  for (const Case& c : {
           Case{"sequential.jpg", 1.0, ImageFormat::kJpeg, false, false, 1280 * 960, false},
           Case{"sequential.jpg", 0.5, ImageFormat::kAvif, false, false, 640 * 480, false},
           Case{"progressive.jpg", 0.25, ImageFormat::kJpeg, false, false, 320 * 240, true},
           Case{"progressive.jpg", 0.25, ImageFormat::kAvif, false, false, 320 * 240, false},
           Case{"progressive.jpg", 1.0, ImageFormat::kJpeg, true, false, 1280 * 960, false},
           Case{"progressive.jpg", 0.25, ImageFormat::kJpeg, false, true, 320 * 240, false},
           Case{"sequential.jpg", 0.5, ImageFormat::kWebp, false, true, 640 * 480, false},
       }) {
    const auto& bytes = c.name[0] == 's' ? sequential : progressive;
    const std::uint64_t file = bytes.size();
    const std::uint64_t decoder =
        EstimateDecodeMemory(std::span<const std::uint8_t>(bytes)).decoder_bytes;
    const std::uint64_t encoder =
        EstimateEncodeMemory(c.output, c.max_effort, c.reduced_pixels) +
        (c.scored ? EstimateTargetSearchMemory(c.reduced_pixels) : 0);
    EXPECT_EQ(c.decoder_holds_more, decoder > encoder) << c.name << " at " << c.scale;
    const std::uint64_t expected =
        file + c.reduced_pixels * kBytesPerPixel + (c.decoder_holds_more ? decoder : encoder);
    EXPECT_EQ(EstimatePhotoMemory(folder, c.name, file, c.scale, c.output, c.max_effort, c.scored),
              expected)
        << c.name << " at " << c.scale;
  }
}

// A stereo pair's other eye is decoded and held reduced beside the photo: the estimate grows
// by its reduced pixels over the first picture's alone.
TEST(PhotoMemory, CountsAStereoPairsOtherEye) {
  TempDir dir;
  const testing::StereoPhoto pair = testing::MakeStereoPhoto(1280, 960);
  testing::WriteBytes(dir / "pair.mpo", pair.file);
  testing::WriteBytes(dir / "left.jpg", pair.left);
  const auto folder = DirHandle::Open(dir.path());
  const auto estimate = [&](const char* name, std::uint64_t size) {
    return EstimatePhotoMemory(folder, name, size, 0.5, ImageFormat::kJpeg, false);
  };
  const std::uint64_t eye_pixels = 640 * 480;
  EXPECT_EQ(
      estimate("pair.mpo", pair.file.size()) - pair.file.size(),
      estimate("left.jpg", pair.left.size()) - pair.left.size() + eye_pixels * kBytesPerPixel);
}

// A progressive JPEG is written from every coefficient of the image, held at once: 4:2:0 keeps
// 1.5 blocks of 64 two-byte coefficients for every 64 pixels. Max effort holds its own levels
// besides.
TEST(PhotoMemory, EncodersHoldAtLeastWhatTheirOutputNeeds) {
  const std::uint64_t pixels = 4000 * 3000;
  const std::uint64_t jpeg = EstimateEncodeMemory(ImageFormat::kJpeg, false, pixels);
  EXPECT_GE(jpeg, pixels * 3);
  EXPECT_GE(EstimateEncodeMemory(ImageFormat::kJpeg, true, pixels), 2 * jpeg);
  EXPECT_GE(EstimateEncodeMemory(ImageFormat::kBmp, false, pixels), pixels * 3);  // whole file
}

// The search for a target score holds the scorer's planes of the original and of each try
// (floats: 4 bytes a sample, three channels, more than one scale), each try's decoded image
// and the files it keeps.
TEST(PhotoMemory, ATargetSearchHoldsTheScorersPlanesAndEachTry) {
  const std::uint64_t pixels = 4000 * 3000;
  EXPECT_GE(Ssimulacra2Memory(pixels), pixels * 4 * 3 * 3 * 2);
  EXPECT_GE(EstimateTargetSearchMemory(pixels), Ssimulacra2Memory(pixels) + pixels * kBytesPerPixel);
  EXPECT_EQ(EstimateTargetSearchMemory(0), 0u);
}

}  // namespace
}  // namespace shrinkwell
