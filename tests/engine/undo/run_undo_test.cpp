// The undo of a whole run: every photo once, in the reverse order of the run, with several
// jobs as with one; a dry run changes nothing; a stop ends it between photos.
#include "undo/run_undo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "recording_report.h"
#include "run/shrink_run.h"
#include "shrink_settings.h"

namespace shrinkwell {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

class StepList final : public UndoListener {
 public:
  void PhotoUndone(const UndoStep& step) override {
    const bool overlapping = in_call_.exchange(true);
    if (overlapping) overlapped = true;
    steps.push_back(step);
    in_call_ = false;
  }
  std::vector<UndoStep> steps;
  bool overlapped = false;

 private:
  std::atomic<bool> in_call_{false};
};

std::vector<UndoEntry> RunOver(const TempDir& dir, int photos) {
  const std::string root = dir / "photos";
  fs::create_directories(root);
  const auto jpeg = testing::JpegBytes(testing::MakePattern(2100, 300));
  for (int i = 0; i < photos; ++i) testing::WriteBytes(root + "/p" + std::to_string(i) + ".jpg", jpeg);
  ShrinkSettings settings;
  settings.m_strFolder = root;
  settings.m_fScale = 0.5f;
  testing::RecordingReport report;
  ShrinkRun(settings, report, 1).WalkFolder(root);
  std::vector<UndoEntry> entries;
  for (const PhotoOutcome& o : report.outcomes()) {
    if (o.written) entries.push_back({o.path, o.output_path, o.written});
  }
  return entries;
}

class UndoWrittenFilesTest : public ::testing::TestWithParam<int> {};

TEST_P(UndoWrittenFilesTest, EveryPhotoOnceInTheReverseOrder) {
  TempDir dir;
  const std::vector<UndoEntry> entries = RunOver(dir, 6);
  ASSERT_EQ(entries.size(), 6u);
  StepList dry;
  const UndoCounts judged = UndoWrittenFiles(entries, true, dry, nullptr, GetParam());
  EXPECT_EQ(judged.removed, 6);
  for (const UndoEntry& e : entries) EXPECT_TRUE(fs::exists(e.output_path));

  StepList listener;
  const UndoCounts counts = UndoWrittenFiles(entries, false, listener, nullptr, GetParam());
  EXPECT_EQ(counts.removed, 6);
  EXPECT_EQ(counts.failed + counts.left + counts.already + counts.restored, 0);
  EXPECT_FALSE(counts.stopped);
  EXPECT_FALSE(listener.overlapped);
  ASSERT_EQ(listener.steps.size(), 6u);
  for (const UndoEntry& e : entries) EXPECT_FALSE(fs::exists(e.output_path));
  if (GetParam() == 1) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(listener.steps[i].path, entries[entries.size() - 1 - i].output_path);
    }
  }
  StepList again;
  EXPECT_EQ(UndoWrittenFiles(entries, false, again, nullptr, GetParam()).already, 6);
}

INSTANTIATE_TEST_SUITE_P(Jobs, UndoWrittenFilesTest, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 1 ? std::string("OneJob") : "ThreeJobs";
                         });

TEST(UndoWrittenFilesTest, AStopEndsItAfterThePhotosAtHand) {
  TempDir dir;
  const std::vector<UndoEntry> entries = RunOver(dir, 4);
  ASSERT_EQ(entries.size(), 4u);
  const std::atomic<bool> stop{true};
  StepList listener;
  const UndoCounts counts = UndoWrittenFiles(entries, false, listener, &stop, 1);
  EXPECT_TRUE(counts.stopped);
  EXPECT_LT(counts.removed, 4);
  EXPECT_EQ(static_cast<int>(listener.steps.size()), counts.removed);
}

}  // namespace
}  // namespace shrinkwell
