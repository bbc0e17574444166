// The run's tally: each photo's row, count and saved total together; nothing for an
// abandoned photo; a thrown photo counted as failed with its line; a watch's photo counted
// once by its last outcome while every line stays.
#include "run/run_tally.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "recording_report.h"

namespace shrinkwell {
namespace {

using testing::RecordingReport;

PhotoOutcome Outcome(const std::string& path, PhotoStatus status, double old_kb = 10.0,
                     double new_kb = 4.0) {
  PhotoOutcome o;
  o.path = path;
  o.status = status;
  o.old_kb = old_kb;
  o.new_kb = new_kb;
  return o;
}

TEST(RunTallyTest, RowCountAndSavedTogether) {
  RecordingReport report;
  RunTally tally(report);
  tally.Record(Outcome("/p/a.jpg", PhotoStatus::kDone));
  tally.Record(Outcome("/p/b.jpg", PhotoStatus::kDone, 5.0, 8.0));  // grew: saves nothing
  PhotoOutcome up_to_date = Outcome("/p/c.jpg", PhotoStatus::kPassed);
  up_to_date.pass_reason = PassReason::kUpToDate;
  tally.Record(up_to_date);
  PhotoOutcome earlier = Outcome("/p/c.jpg.small.jpg", PhotoStatus::kPassed);
  earlier.pass_reason = PassReason::kOurOutput;
  tally.Record(earlier);
  tally.Record(Outcome("/p/d.jpg", PhotoStatus::kSaveFailed));
  PhotoOutcome abandoned = Outcome("/p/e.jpg", PhotoStatus::kDone);
  abandoned.abandoned = true;
  tally.Record(abandoned);  // as if never begun
  const RunCounts c = tally.Counts();
  EXPECT_EQ(c.done, 2);
  EXPECT_EQ(c.passed, 2);
  EXPECT_EQ(c.up_to_date, 1);
  EXPECT_EQ(c.earlier_outputs, 1);
  EXPECT_EQ(c.save_failed, 1);
  EXPECT_DOUBLE_EQ(tally.SavedKB(), 6.0);
  EXPECT_EQ(report.lines().size(), 5u);
  EXPECT_EQ(report.shown(), (std::vector<double>{6.0, 6.0}));  // after each written photo
  EXPECT_EQ(report.outcomes().size(), 5u);
  EXPECT_FALSE(report.overlapped());
}

TEST(RunTallyTest, AThrownPhotoIsAFailureWithItsLine) {
  RecordingReport report;
  RunTally tally(report);
  tally.RecordThrown("/p/a.jpg", PhotoStatus::kReadFailed, "out of memory");
  tally.RecordThrown("/p/b.jpg", PhotoStatus::kSaveFailed, "out of memory");
  EXPECT_EQ(tally.Counts().read_failed, 1);
  EXPECT_EQ(tally.Counts().save_failed, 1);
  ASSERT_EQ(report.lines().size(), 2u);
  EXPECT_EQ(report.lines()[0], "[ERROR] /p/a.jpg Can not Read!");
  ASSERT_EQ(report.outcomes().size(), 2u);
  EXPECT_EQ(report.outcomes()[1].detail, "out of memory");
}

TEST(RunTallyTest, FolderFailedCountsAndGivesTheReason) {
  struct Folders final : RunReport {
    void AddRow(const LogRow&) override {}
    void ShowSaved(double) override {}
    bool StopRequested() const override { return false; }
    void FolderFailed(const std::string& path, const std::string& reason) override {
      got = path + ": " + reason;
    }
    std::string got;
  } report;
  RunTally tally(report);
  tally.FolderFailed("/p/locked", EACCES);
  EXPECT_EQ(report.got, std::string("/p/locked: ") + std::strerror(EACCES));
  EXPECT_EQ(tally.Counts().unreadable_folders, 1);
  EXPECT_TRUE(tally.Counts().Failed());
}

TEST(RunTallyTest, EachPhotoOnceByItsLastOutcome) {
  for (const bool once : {false, true}) {
    RecordingReport report;
    RunTally tally(report);
    if (once) tally.CountEachPhotoOnce();
    tally.Record(Outcome("/p/a.jpg", PhotoStatus::kReadFailed));  // half-written
    tally.Record(Outcome("/p/a.jpg", PhotoStatus::kDone, 10.0, 4.0));
    tally.Record(Outcome("/p/a.jpg", PhotoStatus::kDone, 12.0, 4.0));  // changed, written again
    tally.Record(Outcome("/p/b.jpg", PhotoStatus::kDone, 3.0, 1.0));
    const RunCounts c = tally.Counts();
    EXPECT_EQ(report.lines().size(), 4u) << once;  // every line stays
    EXPECT_EQ(c.read_failed, once ? 0 : 1);
    EXPECT_EQ(c.done, once ? 2 : 3);
    EXPECT_DOUBLE_EQ(tally.SavedKB(), once ? 8.0 + 2.0 : 6.0 + 8.0 + 2.0);
  }
}

}  // namespace
}  // namespace shrinkwell
