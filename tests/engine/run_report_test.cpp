// What a run promises a front through its RunReport: calls never overlap, whatever thread
// they come from; a photo's row comes before its PhotoEnded; the saved total is shown after
// every written photo and only then; a folder's row before the rows of its photos.
#include "run_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "log_row.h"
#include "photo/photo_location.h"
#include "run/shrink_run.h"
#include "shrink_settings.h"

namespace shrinkwell {
namespace {

using testing::TempDir;

// Keeps every call as one event, in the order the calls came.
class SequenceReport final : public RunReport {
 public:
  void AddRow(const LogRow& row) override {
    Enter();
    events_.push_back((row.kind == LogRowKind::kPhoto ? "row " + row.photo.path
                       : row.kind == LogRowKind::kFolder ? "folder " + row.path
                                                         : "check"));
    Leave();
  }
  void ShowSaved(double) override {
    Enter();
    events_.push_back("saved");
    Leave();
  }
  bool StopRequested() const override { return false; }
  void PhotoEnded(const PhotoOutcome& outcome) override {
    Enter();
    events_.push_back("ended " + outcome.path);
    Leave();
  }

  std::vector<std::string> events_;
  std::atomic<bool> overlapped{false};

 private:
  void Enter() {
    if (in_call_.fetch_add(1) != 0) overlapped = true;
  }
  void Leave() { in_call_.fetch_sub(1); }
  std::atomic<int> in_call_{0};
};

TEST(RunReportTest, CallsComeOneAtATimeAndInTheirOrder) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "sub");
  for (int i = 0; i < 40; ++i) {
    testing::Touch(dir / ("p" + std::to_string(i) + ".jpg"));
    testing::Touch(dir / ("sub/q" + std::to_string(i) + ".jpg"));
  }
  SequenceReport report;
  ShrinkSettings settings;
  settings.m_strFolder = dir.path();
  settings.m_bRecursive = 1;
  ShrinkRun run(settings, report, 4, [](const PhotoLocation& photo) {
    PhotoOutcome outcome;
    outcome.path = photo.path;
    // Every other photo written, the others passed by.
    const bool written = std::stoi(photo.name.substr(1)) % 2 == 0;
    outcome.status = written ? PhotoStatus::kDone : PhotoStatus::kPassed;
    outcome.old_kb = 10.0;
    outcome.new_kb = 4.0;
    return outcome;
  });
  run.WalkFolder(dir.path());

  EXPECT_FALSE(report.overlapped);
  const std::vector<std::string>& events = report.events_;
  std::map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < events.size(); ++i) at.emplace(events[i], i);
  const std::string sub = (dir.path() / "sub").string();
  ASSERT_TRUE(at.count("folder " + sub));
  int done = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (!events[i].starts_with("row ")) continue;
    const std::string path = events[i].substr(4);
    const std::string ended = "ended " + path;
    ASSERT_TRUE(at.count(ended)) << path;
    EXPECT_LT(i, at[ended]) << path;
    if (path.starts_with(sub + "/")) EXPECT_GT(i, at["folder " + sub]) << path;
    const bool written = std::stoi(path.substr(path.rfind('/') + 2)) % 2 == 0;
    if (written) {
      ++done;
      // The total saved follows the written photo's row, before its PhotoEnded.
      ASSERT_LT(i + 1, events.size());
      EXPECT_EQ(events[i + 1], "saved") << path;
    } else if (i + 1 < events.size()) {
      EXPECT_NE(events[i + 1], "saved") << path;
    }
  }
  EXPECT_EQ(done, 40);
  EXPECT_EQ(std::count(events.begin(), events.end(), "saved"), 40);
}

}  // namespace
}  // namespace shrinkwell
