// The one walk over a JPEG's markers (image/jpeg/segment_walk.h) and what is built on it:
// the header segments, the end of the picture, the frame header. The byte strings are laid
// out by hand from the format's marker rules (ITU T.81, B.1.1): fill bytes, markers with no
// length, lengths that count themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/byte_order.h"
#include "image/jpeg/jpeg_frame.h"
#include "image/jpeg/jpeg_layout.h"
#include "image/jpeg/segment_walk.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
// A segment with `payload_size` bytes of 0x11 after its length field.
Bytes Segment(std::uint8_t marker, std::size_t payload_size) {
  Bytes bytes = {0xFF, marker, 0, 0};
  PutBe16(&bytes[2], static_cast<std::uint16_t>(payload_size + 2));
  bytes.resize(4 + payload_size, 0x11);
  return bytes;
}
const Bytes kSoi = {0xFF, 0xD8};

struct WalkCase {
  const char* name;
  Bytes file;
  int max_steps;
  std::string markers;  // what the walk reports, as "E0@2 DB@8 ..."
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

std::string Walked(const Bytes& file, int max_steps) {
  SpanByteSource source(file);
  JpegSegmentWalk walk(source, 2, max_steps);
  std::string seen;
  while (const auto found = walk.Next()) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%02X@%zu", seen.empty() ? "" : " ", found->marker,
                  static_cast<std::size_t>(found->begin));
    seen += text;
  }
  return seen;
}

class SegmentWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(SegmentWalk, ReportsEachMarkerUntilTheBytesStopMakingOne) {
  const WalkCase& c = GetParam();
  EXPECT_EQ(Walked(c.file, c.max_steps), c.markers);
}

constexpr int kAll = JpegSegmentWalk::kNoStepLimit;

INSTANTIATE_TEST_SUITE_P(
    Files, SegmentWalk,
    ::testing::Values(
        WalkCase{"Segments", Cat({kSoi, Segment(0xE0, 2), Segment(0xDB, 3), {0xFF, 0xD9}}), kAll,
                 "E0@2 DB@8 D9@15"},
        WalkCase{"FillBytesBeforeAMarker", Cat({kSoi, {0xFF, 0xFF}, Segment(0xE1, 1)}), kAll,
                 "E1@4"},
        WalkCase{"RestartAndTemHaveNoLength",
                 Cat({kSoi, {0xFF, 0xD3, 0xFF, 0x01}, Segment(0xFE, 0)}), kAll, "D3@2 01@4 FE@6"},
        WalkCase{"LengthBelowTwoEndsTheWalk",
                 Cat({kSoi, Segment(0xE0, 1), {0xFF, 0xE1, 0x00, 0x01}, Segment(0xFE, 0)}), kAll,
                 "E0@2"},
        WalkCase{"SegmentPastTheEndEndsTheWalk",
                 Cat({kSoi, Segment(0xE0, 1), {0xFF, 0xE1, 0x00, 0x09, 1}}), kAll, "E0@2"},
        WalkCase{"ByteThatIsNoMarkerEndsTheWalk",
                 Cat({kSoi, Segment(0xE0, 1), {0x00, 0xFF, 0xFE, 0, 2}}), kAll, "E0@2"},
        WalkCase{"StuffedZeroOutsideAScanIsNoMarker", Cat({kSoi, {0xFF, 0x00}, Segment(0xFE, 0)}),
                 kAll, ""},
        WalkCase{"FillBytesCountAgainstTheStepLimit",
                 Cat({kSoi, {0xFF}, Segment(0xE0, 1), Segment(0xE1, 1)}), 2, "E0@3"}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

// A picture whose scan holds a stuffed 0xFF 0x00, a restart marker and fill before the next
// marker, then a second scan, as a progressive file has.
Bytes TwoScanPicture() {
  const Bytes frame = {0xFF, 0xC2, 0x00, 0x0B, 8, 0x00, 0x10, 0x00, 0x20, 1, 1, 0x22, 0};
  const Bytes scan_data = {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56, 0xFF, 0xFF};
  return Cat({kSoi,
              Segment(0xE0, 2),
              frame,
              Segment(0xDA, 6),
              scan_data,
              Segment(0xC4, 3),
              Segment(0xDA, 6),
              {0x78, 0xFF, 0xD9}});
}

TEST(JpegPictureEnd, SkipsEntropyCodedDataUpToTheEndOfImage) {
  const Bytes picture = TwoScanPicture();
  const Bytes appended = Cat({picture, {0x00, 0x00, 'v', 'i', 'd', 'e', 'o'}});
  EXPECT_EQ(JpegPictureEnd(picture), picture.size());
  EXPECT_EQ(JpegPictureEnd(appended), picture.size());
  for (const std::size_t cut : {picture.size() - 1, picture.size() - 4, std::size_t{20}}) {
    EXPECT_EQ(JpegPictureEnd(Bytes(picture.begin(), picture.begin() + cut)), std::nullopt)
        << "cut at " << cut;
  }
  EXPECT_EQ(JpegPictureEnd(Cat({{0xFF, 0xD9}, picture})), std::nullopt);  // no SOI first
}

TEST(JpegHeaderSegments, StopAtTheFirstScan) {
  const auto segments = JpegHeaderSegments(TwoScanPicture());
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].marker, 0xE0);
  EXPECT_EQ(segments[0].end(), 8u);
  EXPECT_EQ(segments[1].marker, 0xC2);
  EXPECT_EQ(segments[1].payload.size(), 9u);
}

// Only the run of APPn right after SOI counts: an APPn after a table is not leading.
TEST(AfterLeadingApplicationSegments, EndsWhereTheFirstOtherSegmentBegins) {
  EXPECT_EQ(AfterLeadingApplicationSegments(Cat({kSoi, Segment(0xDB, 5)})), 2u);
  EXPECT_EQ(AfterLeadingApplicationSegments(
                Cat({kSoi, Segment(0xE0, 14), Segment(0xE1, 30), Segment(0xDB, 5)})),
            2u + 18 + 34);
  EXPECT_EQ(AfterLeadingApplicationSegments(
                Cat({kSoi, Segment(0xE1, 30), Segment(0xDB, 5), Segment(0xE2, 8)})),
            2u + 34);
}

TEST(JpegFrame, GivesSidesComponentsAndSampling) {
  const auto frame = ReadJpegFrame(TwoScanPicture());
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->width, 32);
  EXPECT_EQ(frame->height, 16);
  EXPECT_EQ(frame->components, 1);
  EXPECT_TRUE(frame->progressive());
  EXPECT_EQ(frame->sampling, std::vector<std::uint8_t>{0x22});
  // A header cut short of its component list still gives the sides, but no sampling.
  const Bytes cut = {8, 0x00, 0x10, 0x00, 0x20, 3, 1, 0x22, 0};
  const auto short_frame = ParseJpegFrame(0xC0, cut);
  ASSERT_TRUE(short_frame.has_value());
  EXPECT_EQ(short_frame->components, 3);
  EXPECT_TRUE(short_frame->sampling.empty());
  EXPECT_FALSE(short_frame->progressive());
  EXPECT_EQ(ParseJpegFrame(0xC0, std::span(cut).first(5)), std::nullopt);
}

}  // namespace
}  // namespace shrinkwell
