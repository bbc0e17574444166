// BMP's run-length encodings decoded into palette indices, rows top to bottom though the
// stream goes bottom up: runs, literal runs with their padding, deltas and line ends, and a
// stream that ends before its last row.
#include "image/codec/bmp_rle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct RleCase {
  const char* name;
  bool four_bit;
  Bytes stream;
  Bytes indices;  // 4 × 2, top row first
};

void PrintTo(const RleCase& c, std::ostream* os) { *os << c.name; }

class DecodeBmpRleTest : public ::testing::TestWithParam<RleCase> {};

TEST_P(DecodeBmpRleTest, PlacesEveryPixel) {
  const RleCase& c = GetParam();
  Bytes indices;
  std::string error;
  ASSERT_TRUE(DecodeBmpRle(c.stream, 4, 2, c.four_bit, indices, error)) << error;
  EXPECT_EQ(indices, c.indices);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, DecodeBmpRleTest,
    ::testing::Values(
        // The bottom row comes first in the stream.
        RleCase{"Runs", false, {4, 7, 0, 0, 2, 1, 2, 9, 0, 1}, {1, 1, 9, 9, 7, 7, 7, 7}},
        // A literal run of three, padded to a whole word.
        RleCase{"LiteralPadded", false, {0, 3, 5, 6, 8, 0xEE, 1, 4, 0, 0, 4, 2, 0, 1},
                {2, 2, 2, 2, 5, 6, 8, 4}},
        // Skipped pixels (a delta, an early line end) are index 0; a run past the row's
        // end is dropped.
        RleCase{"DeltaAndLineEnd", false, {0, 2, 1, 1, 1, 3, 0, 1}, {0, 3, 0, 0, 0, 0, 0, 0}},
        RleCase{"RunPastTheRowsEnd", false, {9, 4, 0, 0, 4, 5, 0, 1}, {5, 5, 5, 5, 4, 4, 4, 4}},
        // RLE4: a run alternates the byte's two nibbles; a literal run reads nibbles in order.
        RleCase{"FourBitRun", true, {4, 0x3A, 0, 0, 0, 4, 0x12, 0x34, 0, 1},
                {1, 2, 3, 4, 3, 10, 3, 10}},
        RleCase{"FourBitLiteralOdd", true, {0, 3, 0x56, 0x70, 0, 0, 4, 0x99, 0, 1},
                {9, 9, 9, 9, 5, 6, 7, 0}},
        // The last row ended by its line end, with no end-of-bitmap mark: the image is whole.
        RleCase{"WholeWithoutEndMark", false, {4, 1, 0, 0, 4, 2, 0, 0}, {2, 2, 2, 2, 1, 1, 1, 1}}),
    [](const ::testing::TestParamInfo<RleCase>& info) { return info.param.name; });

TEST(DecodeBmpRleTest, AStreamCutShortFails) {
  for (const Bytes& stream : {Bytes{}, Bytes{4, 1}, Bytes{4, 1, 0, 0, 4}, Bytes{0, 2, 1},
                              Bytes{0, 5, 1, 2}}) {
    Bytes indices;
    std::string error;
    EXPECT_FALSE(DecodeBmpRle(stream, 4, 2, false, indices, error)) << stream.size();
    EXPECT_EQ(error, "truncated BMP run-length data");
  }
}

}  // namespace
}  // namespace shrinkwell
