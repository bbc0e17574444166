// The progress bar's line: what it says while counting and after, the clamp when photos
// appeared after the count, and its fit to the terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "progress_line.h"

namespace shrinkwell::cli {
namespace {

bool Has(const std::string& line, const std::string& part) {
  return line.find(part) != std::string::npos;
}

// Gives the cells between the brackets, or an empty string when the line does not begin with a
// bar, so callers can test for a missing bar with empty().
std::string BarOf(const std::string& line) {
  if (line.empty() || line.front() != '[') return {};
  return line.substr(1, line.find(']') - 1);
}

TEST(ProgressLine, WhileCountingGivesNoPercentOrTimeLeft) {
  // 12 photos in 3.0 seconds make 4.0 photos/s, and 2048.0 divided by 1024 makes 2.00 MB.
  const std::string line = FormatProgressLine({12, 340, false, 3.0, 2048.0}, 200);
  EXPECT_TRUE(Has(line, "12/340+, still counting")) << line;
  EXPECT_TRUE(Has(line, "4.0 photos/s")) << line;
  EXPECT_TRUE(Has(line, "已节省: 2.00 MB")) << line;
  EXPECT_FALSE(Has(line, "%")) << line;
  EXPECT_FALSE(Has(line, "left")) << line;
  EXPECT_TRUE(BarOf(line).empty()) << line;
}

TEST(ProgressLine, CountedGivesShareRateAndTimeLeft) {
  // 25 photos in 5.0 seconds make 5.0 photos/s, so the 75 that remain need 15 seconds.
  const std::string line = FormatProgressLine({25, 100, true, 5.0, 0.0}, 200);
  EXPECT_TRUE(Has(line, " 25/100  25%  5.0 photos/s  15s left  已节省: 0.00 MB")) << line;
  const std::string bar = BarOf(line);
  ASSERT_FALSE(bar.empty()) << line;
  // A quarter of the cells are filled; the integer division rounds down when the bar's width is
  // not a multiple of four.
  EXPECT_EQ(std::count(bar.begin(), bar.end(), '#'), static_cast<long>(bar.size()) / 4);
}

TEST(ProgressLine, MorePhotosThanCountedStandsFull) {
  // With 130 handled and 100 counted, the total is raised to 130, which keeps the share at 100%
  // and the time left at zero.
  const std::string line = FormatProgressLine({130, 100, true, 10.0, 0.0}, 200);
  EXPECT_TRUE(Has(line, " 130/130  100%")) << line;
  EXPECT_TRUE(Has(line, "0s left")) << line;
  const std::string bar = BarOf(line);
  ASSERT_FALSE(bar.empty()) << line;
  EXPECT_EQ(bar.find('.'), std::string::npos) << line;
}

TEST(ProgressLine, EightyColumnsHoldTheBarOfAUsualRun) {
  // The two calls differ in the length of their counts, rates, times and savings; an equal bar
  // width shows that these do not make the bar jump during a run.
  const std::string early = FormatProgressLine({12, 1180, true, 1.0, 20.0}, 80);
  const std::string late = FormatProgressLine({1179, 1180, true, 4000.0, 9876543.0}, 80);
  EXPECT_FALSE(BarOf(early).empty()) << early;
  EXPECT_EQ(BarOf(early).size(), BarOf(late).size()) << "the bar keeps its width";
}

TEST(ProgressLine, NothingHandledYetHasNoTimeLeft) {
  // No photo and no elapsed time give no rate to divide by, so the time left is put in words.
  const std::string line = FormatProgressLine({0, 100, true, 0.0, 0.0}, 200);
  EXPECT_TRUE(Has(line, "0/100  0%")) << line;
  EXPECT_TRUE(Has(line, "time left unknown")) << line;
}

class ProgressWidthTest : public testing::TestWithParam<int> {};

TEST_P(ProgressWidthTest, NeverReachesTheLastColumn) {
  const int columns = GetParam();
  for (const bool counted : {false, true}) {
    const std::string line =
        FormatProgressLine({123456, 9876543, counted, 4567.0, 98765432.0}, columns);
    // One column stays free because many terminals wrap, or are about to, once the last one is
    // filled. At 12 columns the full text cannot fit, yet something must still be shown.
    EXPECT_LE(TerminalColumns(line), columns - 1) << line;
    EXPECT_FALSE(line.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Columns, ProgressWidthTest, testing::Values(12, 30, 50, 80, 100, 300),
                         [](const testing::TestParamInfo<int>& info) {
                           return "Columns" + std::to_string(info.param);
                         });

TEST(ProgressLine, WideCharactersTakeTwoColumns) {
  EXPECT_EQ(TerminalColumns("abc"), 3);
  // Three ideographs take six columns and the colon, space and digit three more; "é" is two bytes
  // in UTF-8 but one column, so neither bytes nor characters would do as a measure.
  EXPECT_EQ(TerminalColumns("已节省: 1"), 9);
  EXPECT_EQ(TerminalColumns("é"), 1);
}

struct DurationCase {
  double seconds;
  const char* text;
};

class DurationTest : public testing::TestWithParam<DurationCase> {};

TEST_P(DurationTest, Formats) { EXPECT_EQ(FormatDuration(GetParam().seconds), GetParam().text); }

// Rounding comes before the split into units: 59.6 becomes 60 and reads "1m00s", not "60s". From
// an hour up the seconds are dropped, so 3725 reads "1h02m".
INSTANTIATE_TEST_SUITE_P(
    Durations, DurationTest,
    testing::Values(DurationCase{0.0, "0s"}, DurationCase{59.4, "59s"}, DurationCase{59.6, "1m00s"},
                    DurationCase{61.0, "1m01s"}, DurationCase{3599.0, "59m59s"},
                    DurationCase{3600.0, "1h00m"}, DurationCase{3725.0, "1h02m"}),
    [](const testing::TestParamInfo<DurationCase>& info) {
      // Tenths keep the names of 59.4 and 59.6 apart; cut to whole seconds, both would be 59 and
      // clash.
      return "Seconds" + std::to_string(static_cast<int>(info.param.seconds * 10));
    });

}  // namespace
}  // namespace shrinkwell::cli
