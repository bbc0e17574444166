// JPEG XL over libjxl 0.7: the reversible recompression of JPEGs and its rebuild, the boxes
// Debian's metadata readers read, and lossy outputs read back by our own decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_images.h"
#include "fixture_metadata.h"
#include "image/codec/image_decoder.h"
#include "image/codec/image_encoder.h"
#include "image/codec/jxl_boxes.h"
#include "image/codec/jxl_encoder.h"
#include "image/codec/jxl_rebuild.h"
#include "image/codec/jxl_transcode.h"

namespace shrinkwell {
namespace {

using testing::JpegBytes;
using testing::JpegKind;
using testing::MakeScene;

std::vector<std::string> BoxTypes(const std::vector<std::uint8_t>& file) {
  std::vector<JxlBox> boxes;
  std::string error;
  EXPECT_TRUE(SplitJxlBoxes(file, boxes, error)) << error;
  std::vector<std::string> types;
  for (const JxlBox& box : boxes) types.push_back(box.type);
  return types;
}

struct ReversibleCase {
  const char* name;
  JpegKind kind;
  bool metadata;
};

class JxlReversibleTest : public ::testing::TestWithParam<ReversibleCase> {};

TEST_P(JxlReversibleTest, RebuildsTheJpegByteForByte) {
  std::vector<std::uint8_t> jpeg = JpegBytes(MakeScene(203, 141), GetParam().kind);
  if (GetParam().metadata) jpeg = testing::WithMetadata(jpeg, 203, 141, {.orientation = 6});
  std::vector<std::uint8_t> jxl, rebuilt;
  std::string error;
  ASSERT_EQ(TranscodeJpegToJxl(jpeg, jxl, error), TranscodeResult::kDone) << error;
  EXPECT_LT(jxl.size(), jpeg.size());
  ASSERT_TRUE(RebuildJpeg(jxl, jpeg.size() * 4, rebuilt, error)) << error;
  EXPECT_EQ(rebuilt, jpeg);
  const std::vector<std::string> types = BoxTypes(jxl);
  EXPECT_EQ(std::count(types.begin(), types.end(), "brob"), 0);
  EXPECT_EQ(std::count(types.begin(), types.end(), "Exif"), GetParam().metadata ? 1 : 0);
  EXPECT_EQ(std::count(types.begin(), types.end(), "xml "), GetParam().metadata ? 1 : 0);
  EXPECT_EQ(std::count(types.begin(), types.end(), "jbrd"), 1);
  // Our decoder reads it as the JPEG's pixels with its orientation.
  const auto decoder = OpenImageDecoder(jxl, error);
  ASSERT_NE(decoder, nullptr) << error;
  EXPECT_EQ(decoder->Info().width, 203);
  EXPECT_EQ(decoder->Info().orientation,
            GetParam().metadata ? Orientation::kRotate90 : Orientation::kNormal);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, JxlReversibleTest,
    ::testing::Values(ReversibleCase{"Baseline", JpegKind::kBaseline, false},
                      ReversibleCase{"BaselineWithMetadata", JpegKind::kBaseline, true},
                      ReversibleCase{"Progressive", JpegKind::kProgressive, true},
                      ReversibleCase{"Gray", JpegKind::kGray, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JxlTranscodeTest, ArithmeticCodingIsNotReversible) {
  for (const JpegKind kind : {JpegKind::kArithmetic, JpegKind::kArithmeticProgressive}) {
    std::vector<std::uint8_t> jxl;
    std::string error;
    EXPECT_EQ(TranscodeJpegToJxl(JpegBytes(MakeScene(64, 48), kind), jxl, error),
              TranscodeResult::kNotReversible);
    EXPECT_NE(error.find("arithmetic"), std::string::npos) << error;
  }
}

TEST(JxlTranscodeTest, DamagedJpegFails) {
  std::vector<std::uint8_t> jpeg = JpegBytes(MakeScene(64, 48));
  jpeg.resize(jpeg.size() / 3);
  std::vector<std::uint8_t> jxl;
  std::string error;
  EXPECT_NE(TranscodeJpegToJxl(jpeg, jxl, error), TranscodeResult::kDone);
  EXPECT_FALSE(error.empty());
}

// A rebuild space far too small at first must grow (libjxl 0.7 asks for more without
// writing), and a limit under the JPEG's size must end the rebuild, not loop.
TEST(JxlRebuildTest, GrowsItsBufferAndKeepsToTheLimit) {
  const std::vector<std::uint8_t> jpeg = JpegBytes(MakeScene(640, 480), JpegKind::kProgressive);
  std::vector<std::uint8_t> jxl, rebuilt;
  std::string error;
  ASSERT_EQ(TranscodeJpegToJxl(jpeg, jxl, error), TranscodeResult::kDone) << error;
  ASSERT_TRUE(RebuildJpeg(jxl, jpeg.size(), rebuilt, error)) << error;
  EXPECT_EQ(rebuilt, jpeg);
  EXPECT_FALSE(RebuildJpeg(jxl, jpeg.size() - 1, rebuilt, error));
  EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

TEST(JxlRebuildTest, FileWithoutJpegOrTruncatedFails) {
  std::vector<std::uint8_t> lossy, rebuilt;
  std::string error;
  ASSERT_TRUE(EncodeJxl(MakeScene(64, 48), 0, false, lossy, error)) << error;
  EXPECT_FALSE(RebuildJpeg(lossy, 1 << 20, rebuilt, error));
  EXPECT_EQ(error, "it holds no JPEG to rebuild");
  std::vector<std::uint8_t> jxl;
  const std::vector<std::uint8_t> jpeg = JpegBytes(MakeScene(300, 200));
  ASSERT_EQ(TranscodeJpegToJxl(jpeg, jxl, error), TranscodeResult::kDone) << error;
  jxl.resize(jxl.size() * 2 / 3);
  EXPECT_FALSE(RebuildJpeg(jxl, 1 << 20, rebuilt, error));
}

TEST(JxlBoxesTest, RefusesDamagedSizesAndBrotliBombs) {
  std::vector<std::uint8_t> file = {0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  std::vector<std::uint8_t> good = file;
  AppendJxlBox(good, "free", std::vector<std::uint8_t>(5, 0));
  std::vector<JxlBox> boxes;
  std::string error;
  EXPECT_TRUE(SplitJxlBoxes(good, boxes, error));
  std::vector<std::uint8_t> bad = good;
  bad[15] = 40;  // the box's size past the end
  EXPECT_FALSE(SplitJxlBoxes(bad, boxes, error));
  // A 'brob' Exif box whose stream is not Brotli.
  std::vector<std::uint8_t> brob = file;
  AppendJxlBox(brob, "brob", std::vector<std::uint8_t>{'E', 'x', 'i', 'f', 0xFF, 0xFF, 0xFF});
  const std::vector<std::uint8_t> before = brob;
  EXPECT_FALSE(UnpackMetadataBoxes(brob, error));
  EXPECT_EQ(brob, before);
}

TEST(JxlEncodeTest, QualityMapsToDistance) {
  struct Case {
    int quality;
    float distance;
  };
  for (const Case c : {Case{100, 0.1f}, Case{90, 1.0f}, Case{75, 2.35f}, Case{30, 6.4f},
                       Case{20, 9.07f}, Case{1, 23.87f}}) {
    EXPECT_NEAR(JxlDistanceForQuality(c.quality), c.distance, 0.01f) << c.quality;
  }
}

TEST(JxlEncodeTest, LossyOutputDecodesCloseToItsImage) {
  const Image scene = MakeScene(157, 93);
  std::vector<std::uint8_t> file;
  std::string error;
  ASSERT_TRUE(EncodeImage(scene, EncoderForPath("a.JXL"), file, error, {.quality = 90}))
      << error;
  ASSERT_EQ(SniffFormat(file), ImageFormat::kJxl);
  const Image decoded = testing::DecodeBytes(file, error);
  ASSERT_EQ(decoded.width, 157) << error;
  EXPECT_LT(testing::MeanDifference(decoded, scene), 4.0);
  std::vector<std::uint8_t> smaller;
  ASSERT_TRUE(EncodeJxl(scene, 40, false, smaller, error)) << error;
  EXPECT_LT(smaller.size(), file.size());
}

}  // namespace
}  // namespace shrinkwell
