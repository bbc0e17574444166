// A run's counts: what counts as an error, as failed, as a photo and as a photo passed by.
#include "run_counts.h"

#include <gtest/gtest.h>

namespace shrinkwell {
namespace {

struct CountsCase {
  const char* name;
  RunCounts counts;
  int errors;
  bool failed;
  int photos;
  int passed_photos;
};

void PrintTo(const CountsCase& c, std::ostream* os) { *os << c.name; }

RunCounts Counts(int done, int passed, int read_failed, int save_failed, int folders,
                 int earlier_outputs = 0) {
  RunCounts c;
  c.done = done;
  c.passed = passed;
  c.read_failed = read_failed;
  c.save_failed = save_failed;
  c.unreadable_folders = folders;
  c.earlier_outputs = earlier_outputs;
  return c;
}

class RunCountsTest : public ::testing::TestWithParam<CountsCase> {};

TEST_P(RunCountsTest, Derives) {
  const CountsCase& c = GetParam();
  EXPECT_EQ(c.counts.Errors(), c.errors);
  EXPECT_EQ(c.counts.Failed(), c.failed);
  EXPECT_EQ(c.counts.Photos(), c.photos);
  EXPECT_EQ(c.counts.PassedPhotos(), c.passed_photos);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunCountsTest,
    ::testing::Values(CountsCase{"Empty", Counts(0, 0, 0, 0, 0), 0, false, 0, 0},
                      CountsCase{"AllDone", Counts(5, 2, 0, 0, 0), 0, false, 7, 2},
                      CountsCase{"ReadFailed", Counts(1, 0, 2, 0, 0), 2, true, 3, 0},
                      CountsCase{"SaveFailed", Counts(1, 0, 0, 1, 0), 1, true, 2, 0},
                      // A folder not read fails the run though no photo failed.
                      CountsCase{"UnreadableFolder", Counts(3, 0, 0, 0, 1), 0, true, 3, 0},
                      // Outputs of earlier runs are passed by but are no photos.
                      CountsCase{"EarlierOutputs", Counts(0, 4, 0, 0, 0, 3), 0, false, 4, 1}),
    [](const ::testing::TestParamInfo<CountsCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shrinkwell
