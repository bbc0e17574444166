// JPEG files that end early: one whose scans are all there but whose end-of-image marker is
// missing is a whole photo; one that lost any of its scan data is a read failure, also
// when the photo would only be passed by.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture_images.h"
#include "image/codec/image_decoder.h"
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

}  // namespace
}  // namespace shrinkwell
