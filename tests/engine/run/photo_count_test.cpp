// The count ahead of a run: under every rule of the walk it ends at exactly the number of
// photos the run hands to the photo step, reports that last and once as complete, never
// overlaps the run's other report calls, and ends without a complete report on a stop.
#include "run/photo_count.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "fixture_images.h"
#include "photo/photo_location.h"
#include "recording_report.h"
#include "run/shrink_run.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using testing::RecordingReport;
using testing::TempDir;

// Photos at three levels, other files, one of our temporary files, a loop, a second way into
// a folder, and a folder that serves as the output folder in some cases.
void MakeTree(const fs::path& root) {
  fs::create_directories(root / "a" / "b");
  fs::create_directories(root / "out");
  for (const char* folder : {"", "a", "a/b", "out"}) {
    for (int i = 0; i < 40; ++i) {
      testing::Touch(root / folder / ("p" + std::to_string(i) + (i % 4 ? ".jpg" : ".jpeg")));
      if (i % 5 == 0) testing::Touch(root / folder / ("n" + std::to_string(i) + ".txt"));
    }
  }
  testing::Touch(root / ".shrinkwell-0123456789abcdef.tmp");
  fs::create_directory_symlink(root, root / "a" / "up");
  fs::create_directory_symlink(root / "a" / "b", root / "b-again");
}

struct CountCase {
  const char* name;
  bool recursive;
  const char* extensions;
  bool output_inside;  // the output folder is the tree's "out"
  int shard_index;
  int shard_count;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class PhotoCountRules : public ::testing::TestWithParam<CountCase> {};

TEST_P(PhotoCountRules, EndsAtThePhotosHandedToTheStep) {
  const CountCase c = GetParam();
  TempDir dir;
  MakeTree(dir.path());
  ShrinkSettings settings;
  settings.m_strFolder = dir.path();
  settings.m_bRecursive = c.recursive ? 1 : 0;
  settings.m_strExtensions = c.extensions;
  if (c.output_inside) settings.m_strOutputFolder = dir / "out";
  settings.m_nShardIndex = c.shard_index;
  settings.m_nShardCount = c.shard_count;
  RecordingReport report;
  std::atomic<long> handed{0};
  ShrinkRun run(settings, report, 2, [&](const PhotoLocation& photo) {
    ++handed;
    PhotoOutcome outcome;
    outcome.status = PhotoStatus::kPassed;
    outcome.path = photo.path;
    return outcome;
  });
  run.WalkFolder(dir.path());

  const auto found = report.found();
  ASSERT_FALSE(found.empty());
  EXPECT_TRUE(found.back().complete);
  EXPECT_EQ(found.back().found, handed.load());
  EXPECT_GT(handed.load(), 0);
  for (std::size_t i = 0; i + 1 < found.size(); ++i) {
    EXPECT_FALSE(found[i].complete) << "report " << i;
    EXPECT_LE(found[i].found, found[i + 1].found) << "report " << i;
  }
  EXPECT_FALSE(report.overlapped());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoCountRules,
    ::testing::Values(CountCase{"Flat", false, ".jpg|.png|.jpeg", false, 0, 1},
                      CountCase{"Recursive", true, ".jpg|.png|.jpeg", false, 0, 1},
                      CountCase{"OutputFolderInside", true, ".jpg|.png|.jpeg", true, 0, 1},
                      CountCase{"Shard1Of3", true, ".jpg|.png|.jpeg", false, 1, 3},
                      CountCase{"TemporaryFilesNeverPhotos", true, ".jpg|.tmp", false, 0, 1}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.name; });

// The count reports what it finds while the photos go on, from its own thread; the calls
// still come one at a time with the run's own.
TEST(PhotoCount, ReportsAlongsideARealRunWithoutOverlap) {
  TempDir dir;
  const auto jpeg = testing::JpegBytes(testing::MakePattern(300, 8), testing::JpegKind::kBaseline);
  for (int i = 0; i < 60; ++i) testing::WriteBytes(dir / ("p" + std::to_string(i) + ".jpg"), jpeg);
  ShrinkSettings settings;
  settings.m_strFolder = dir.path();
  settings.m_nSideThreshold = 100;
  settings.m_fScale = 0.5f;
  RecordingReport report;
  ShrinkRun run(settings, report, 2);
  run.WalkFolder(dir.path());
  ASSERT_EQ(run.Counts().done, 60);
  ASSERT_FALSE(report.found().empty());
  EXPECT_TRUE(report.found().back().complete);
  EXPECT_EQ(report.found().back().found, 60);
  EXPECT_FALSE(report.overlapped());
}

TEST(PhotoCount, AStopEndsItWithoutACompleteReport) {
  TempDir dir;
  MakeTree(dir.path());
  ShrinkSettings settings;
  settings.m_strFolder = dir.path();
  settings.m_bRecursive = 1;
  RecordingReport report;
  report.stop = true;  // asked before the run begins: nothing is handed on
  std::atomic<long> handed{0};
  ShrinkRun run(settings, report, 1, [&](const PhotoLocation&) {
    ++handed;
    return PhotoOutcome{};
  });
  run.WalkFolder(dir.path());
  EXPECT_EQ(handed.load(), 0);
  for (const auto& r : report.found()) EXPECT_FALSE(r.complete);
}

}  // namespace
}  // namespace shrinkwell
