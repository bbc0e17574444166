// JPEG files that end early: one whose scans are all there but whose end-of-image marker is
// missing is a whole photo; one that lost any of its scan data is a read failure, also
// when the photo would only be passed by.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture_images.h"
#include "image/codec/image_decoder.h"
#include "image/codec/jpeg_decoder.h"
#include "photo/shrink_photo.h"

namespace shrinkwell {
namespace {

using testing::JpegKind;

enum class Cut {
  kEndMarker,          // the last two bytes, FF D9
  kEndAndOneScanByte,  // one byte of the last scan's data too
  kBeforeLastScan,     // everything from the last scan's SOS marker on
};

struct EndCase {
  const char* name;
  JpegKind kind;
  Cut cut;
  bool whole;
};

std::vector<std::uint8_t> CutJpeg(std::vector<std::uint8_t> bytes, Cut cut) {
  switch (cut) {
    case Cut::kEndMarker:
      bytes.resize(bytes.size() - 2);
      break;
    case Cut::kEndAndOneScanByte:
      bytes.resize(bytes.size() - 3);
      break;
    case Cut::kBeforeLastScan: {
      // Inside scan data FF is always followed by 00 or a restart marker: FF DA is an SOS.
      const std::uint8_t sos[] = {0xFF, 0xDA};
      const auto last = std::find_end(bytes.begin(), bytes.end(), sos, sos + 2);
      bytes.erase(last, bytes.end());
      break;
    }
  }
  return bytes;
}

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class JpegEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(JpegEnd, WholeOnlyWhenEveryScanCameBeforeTheEnd) {
  const EndCase c = GetParam();
  const Image pattern = testing::MakePattern(99, 75);
  const auto complete = testing::JpegBytes(pattern, c.kind);
  ASSERT_EQ(complete.end()[-1], 0xD9);
  const auto cut = CutJpeg(complete, c.cut);

  std::string error;
  const Image expected = testing::DecodeBytes(complete, error);
  ASSERT_GT(expected.width, 0) << error;
  const Image decoded = testing::DecodeBytes(cut, error);
  if (c.whole) {
    ASSERT_GT(decoded.width, 0) << error;
    EXPECT_EQ(testing::MaxDifference(decoded, expected), 0);
  } else {
    EXPECT_EQ(decoded.width, 0);
    EXPECT_FALSE(error.empty());
  }

  // The same through the photo step: shrunk, and passed by under the threshold (which
  // decodes at the smallest size only).
  testing::TempDir dir;
  testing::WriteBytes(dir / "p.jpg", cut);
  for (const int threshold : {50, 5000}) {
    ShrinkSettings settings;
    settings.m_fScale = 0.5f;
    settings.m_nSideThreshold = threshold;
    WrittenFiles written;
    const PhotoOutcome outcome = ShrinkPhoto(LocatePhoto(dir / "p.jpg"), settings, written);
    const PhotoStatus success = threshold == 50 ? PhotoStatus::kDone : PhotoStatus::kPassed;
    EXPECT_EQ(outcome.status, c.whole ? success : PhotoStatus::kReadFailed)
        << "threshold " << threshold << ": " << outcome.detail;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpegEnd,
    ::testing::Values(
        EndCase{"BaselineWithoutEnd", JpegKind::kBaseline, Cut::kEndMarker, true},
        EndCase{"ProgressiveWithoutEnd", JpegKind::kProgressive, Cut::kEndMarker, true},
        EndCase{"GrayWithoutEnd", JpegKind::kGray, Cut::kEndMarker, true},
        EndCase{"ScanPerComponentWithoutEnd", JpegKind::kScanPerComponent, Cut::kEndMarker, true},
        EndCase{"BaselineCutInScan", JpegKind::kBaseline, Cut::kEndAndOneScanByte, false},
        EndCase{"ProgressiveCutInScan", JpegKind::kProgressive, Cut::kEndAndOneScanByte, false},
        EndCase{"ScanPerComponentCutInScan", JpegKind::kScanPerComponent, Cut::kEndAndOneScanByte,
                false},
        EndCase{"ProgressiveLastScanMissing", JpegKind::kProgressive, Cut::kBeforeLastScan, false},
        EndCase{"ScanPerComponentLastScanMissing", JpegKind::kScanPerComponent,
                Cut::kBeforeLastScan, false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// The scale a JPEG is decoded at: the smallest M/8 at which libjpeg's sides (rounded up)
// still reach both minimums; full size when none is asked or no smaller scale reaches them.
struct ScaleCase {
  const char* name;
  int width, height, min_width, min_height;
  int num;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class ChooseJpegScaleNumTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ChooseJpegScaleNumTest, SmallestScaleThatKeepsTheMinimum) {
  const ScaleCase& c = GetParam();
  EXPECT_EQ(ChooseJpegScaleNum(c.width, c.height, c.min_width, c.min_height), c.num);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ChooseJpegScaleNumTest,
    ::testing::Values(ScaleCase{"FullSizeAsked", 4000, 3000, 0, 0, 8},
                      ScaleCase{"OneSideZero", 4000, 3000, 500, 0, 8},
                      ScaleCase{"EighthExactly", 4000, 3000, 500, 375, 1},
                      ScaleCase{"OnePixelMoreNeedsAQuarter", 4000, 3000, 501, 375, 2},
                      ScaleCase{"HeightDecides", 4000, 3000, 10, 1200, 4},
                      // 35 at 1/8 rounds up to 5.
                      ScaleCase{"RoundedUp", 35, 39, 5, 5, 1},
                      ScaleCase{"NothingSmallerReaches", 100, 100, 100, 100, 8},
                      ScaleCase{"SevenEighths", 800, 800, 700, 700, 7}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST(JpegDecoderTest, ScaledDecodeNeverGoesBelowTheMinimum) {
  const std::vector<std::uint8_t> jpeg = testing::JpegBytes(testing::MakePattern(161, 97));
  for (const auto& [min_width, min_height] : {std::pair{20, 12}, {21, 13}, {80, 10}, {161, 97}}) {
    std::string error;
    auto decoder = OpenJpegDecoder(jpeg, error);
    ASSERT_TRUE(decoder) << error;
    struct Sides final : RowSink {
      void Begin(int w, int h) override { width = w, height = h; }
      void PushRow(const std::uint8_t*) noexcept override {}
      int width = 0, height = 0;
    } sink;
    ASSERT_TRUE(decoder->ReadRows(sink, min_width, min_height, error)) << error;
    EXPECT_GE(sink.width, min_width);
    EXPECT_GE(sink.height, min_height);
    const int num = ChooseJpegScaleNum(161, 97, min_width, min_height);
    EXPECT_EQ(sink.width, (161 * num + 7) / 8);
  }
}

}  // namespace
}  // namespace shrinkwell
