// The bytes a walk over a file's structure reads: every read lies wholly in the source or
// fails, whatever offset a damaged file names.
#include "image/jpeg/byte_source.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace shrinkwell {
namespace {

struct ReadCase {
  const char* name;
  std::uint64_t offset;
  std::size_t size;
  bool reads;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class SpanByteSourceTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SpanByteSourceTest, ReadsOnlyWhatLiesInTheSource) {
  const std::vector<std::uint8_t> bytes{10, 11, 12, 13, 14, 15, 16, 17};
  SpanByteSource source(bytes);
  EXPECT_EQ(source.Size(), 8u);
  const ReadCase& c = GetParam();
  std::vector<std::uint8_t> out(c.size, 0xEE);
  EXPECT_EQ(source.Read(c.offset, out), c.reads);
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i], c.reads ? bytes[c.offset + i] : 0xEE) << i;  // untouched on failure
  }
}

constexpr std::uint64_t kHuge = std::numeric_limits<std::uint64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Reads, SpanByteSourceTest,
    ::testing::Values(ReadCase{"Start", 0, 3, true}, ReadCase{"Whole", 0, 8, true},
                      ReadCase{"UpToTheEnd", 5, 3, true}, ReadCase{"NothingAtTheEnd", 8, 0, true},
                      ReadCase{"OnePastTheEnd", 6, 3, false},
                      ReadCase{"OffsetPastTheEnd", 9, 0, false},
                      // An offset that would wrap when added to the size.
                      ReadCase{"OffsetWraps", kHuge, 2, false},
                      ReadCase{"LongerThanTheSource", 0, 9, false}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shrinkwell
