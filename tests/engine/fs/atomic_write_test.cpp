// Temporary files that killed runs left behind: the walk removes exactly those no live
// writer holds, and nothing at all in a dry run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fixture_images.h"
#include "photo/photo_location.h"
#include "recording_report.h"
#include "run/shrink_run.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using testing::RecordingReport;
using testing::TempDir;

std::vector<std::string> RunWalk(const std::string& folder, ShrinkSettings settings,
                                 RecordingReport& report) {
  settings.m_strFolder = folder;
  ShrinkRun run(settings, report, 1, [](const PhotoLocation& photo) {
    PhotoOutcome outcome;
    outcome.status = PhotoStatus::kPassed;
    outcome.path = photo.path;
    return outcome;
  });
  run.WalkFolder(folder);
  return report.lines();
}

TEST(WalkFolder, RemovesOnlyTheTemporaryFilesAKilledRunLeftBehind) {
  TempDir dir;
  const std::string stale = ".shrinkwell-0123456789abcdef.tmp";
  const std::string live = ".shrinkwell-fedcba9876543210.tmp";
  const std::vector<std::string> kept = {
      ".shrinkwell-0123456789ABCDEF.tmp",  // not our pattern: upper-case digits
      ".shrinkwell-0123456789abcde.tmp",   // one digit short
      "shrinkwell-0123456789abcdef.tmp",   // no leading dot
      ".shrinkwell-0123456789abcdef.tmp.jpg"};
  for (const auto& name : kept) testing::Touch(dir.path() / name);
  // Left empty by a run killed before its first byte.
  const std::string empty = ".shrinkwell-00000000000000ff.tmp";
  std::ofstream(dir.path() / empty).close();
  testing::Touch(dir.path() / stale);
  testing::Touch(dir.path() / live);
  const int held = ::open((dir / live).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);  // a writer that is still at work
  RecordingReport report;
  const auto lines = RunWalk(dir.path(), {}, report);
  ::close(held);
  EXPECT_FALSE(fs::exists(dir.path() / stale));
  EXPECT_TRUE(fs::exists(dir.path() / live));
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
  EXPECT_FALSE(fs::exists(dir.path() / empty));
  EXPECT_EQ(lines.size(), 2u);  // the folder and the .jpg decoy, which is an ordinary file
}

// A dry run changes nothing in the folder, not even what a killed run left behind; and our
// temporary files are never photos, whatever the extension list says.
TEST(WalkFolder, DryRunLeavesAStaleTemporaryFileAlone) {
  TempDir dir;
  const std::string stale = ".shrinkwell-0123456789abcdef.tmp";
  testing::Touch(dir.path() / stale);
  ShrinkSettings settings;
  settings.m_bDryRun = true;
  settings.m_strExtensions = ".jpg|.tmp";
  RecordingReport report;
  EXPECT_EQ(RunWalk(dir.path(), settings, report), std::vector<std::string>{dir.path()});
  EXPECT_TRUE(fs::exists(dir.path() / stale));
}

}  // namespace
}  // namespace shrinkwell
