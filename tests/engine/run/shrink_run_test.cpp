// The batch: walk order, recursion, stop, links, the tally, and parallel photos. Most cases
// inject the photo step so that no image is needed.
#include "run/shrink_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "fixture_images.h"
#include "photo/photo_location.h"
#include "photo/photo_memory.h"
#include "recording_report.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using testing::RecordingReport;
using testing::TempDir;

// A step that passes every photo by, recording nothing else.
PhotoOutcome PassStep(const PhotoLocation& photo) {
  PhotoOutcome outcome;
  outcome.status = PhotoStatus::kPassed;
  outcome.path = photo.path;
  return outcome;
}

std::vector<std::string> RunWalk(const std::string& folder, ShrinkSettings settings,
                                 RecordingReport& report, int jobs = 1, PhotoStep step = PassStep) {
  settings.m_strFolder = folder;
  ShrinkRun run(settings, report, jobs, std::move(step));
  run.WalkFolder(folder);
  return report.lines();
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(WalkFolder, MissingAndEmptyFoldersGiveOnlyTheirLine) {
  TempDir dir;
  RecordingReport missing, empty;
  EXPECT_EQ(RunWalk(dir / "nowhere", {}, missing), std::vector<std::string>{dir / "nowhere"});
  EXPECT_EQ(RunWalk(dir.path(), {}, empty), std::vector<std::string>{dir.path()});
}

TEST(WalkFolder, PicksFilesByExtensionAndRecursesOnlyWhenAsked) {
  TempDir dir;
  fs::create_directories(dir.path() / "sub" / "deeper");
  for (const char* name :
       {"a.jpg", "b.PNG", "c.gif", ".hidden.jpg", "sub/d.jpeg", "sub/deeper/e.jpg"}) {
    testing::Touch(dir.path() / name);
  }
  RecordingReport flat;
  EXPECT_EQ(
      Sorted(RunWalk(dir.path(), {}, flat)),
      Sorted({dir.path(), "[PASS] " + (dir / ".hidden.jpg") + ", 0, 0",
              "[PASS] " + (dir / "a.jpg") + ", 0, 0", "[PASS] " + (dir / "b.PNG") + ", 0, 0"}));

  ShrinkSettings recursive;
  recursive.m_bRecursive = 1;
  RecordingReport deep;
  const auto lines = RunWalk(dir.path(), recursive, deep);
  EXPECT_EQ(lines.size(), 8u);
  // Depth first, and a folder's line comes before its photos' lines.
  auto at = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  EXPECT_EQ(at(dir.path()), 0);
  EXPECT_LT(at(dir / "sub"), at("[PASS] " + (dir / "sub/d.jpeg") + ", 0, 0"));
  EXPECT_LT(at(dir / "sub/deeper"), at("[PASS] " + (dir / "sub/deeper/e.jpg") + ", 0, 0"));
  EXPECT_LT(at(dir / "sub"), at(dir / "sub/deeper"));
}

// Placed as they are, but for the newline, escaped so that the line stays one line.
TEST(WalkFolder, PercentSignsAndOddNamesArePlacedUnchangedButForControlBytes) {
  TempDir dir;
  fs::create_directories(dir.path() / "100%" / "%s%d");
  const std::string odd = "-n\nam\xff e.jpg";  // leading dash, newline, invalid UTF-8
  testing::Touch(dir.path() / "100%" / "%s%d" / odd);
  ShrinkSettings settings;
  settings.m_bRecursive = 1;
  RecordingReport report;
  EXPECT_EQ(
      RunWalk(dir / "100%", settings, report),
      (std::vector<std::string>{dir / "100%", dir / "100%/%s%d",
                                "[PASS] " + (dir / "100%/%s%d/") + "-n\\nam\xff e.jpg, 0, 0"}));
}

TEST(WalkFolder, FollowedLinkedFoldersAreWalkedOnceAndLoopsEnd) {
  TempDir dir;
  fs::create_directories(dir.path() / "real");
  testing::Touch(dir.path() / "real" / "a.jpg");
  fs::create_directory_symlink(dir.path(), dir.path() / "real" / "up");  // a loop
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "again");
  ShrinkSettings settings;
  settings.m_bRecursive = 1;
  settings.m_bFollowLinks = true;
  RecordingReport report;
  const auto lines = RunWalk(dir.path(), settings, report);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("[PASS]"); }),
            1);
  EXPECT_EQ(lines.size(), 3u);  // the root, one way into "real", its photo
}

TEST(WalkFolder, StopDuringAPhotoFinishesItAndHandlesNothingMore) {
  TempDir dir;
  fs::create_directories(dir.path() / "sub");
  for (int i = 0; i < 5; ++i) testing::Touch(dir.path() / ("p" + std::to_string(i) + ".jpg"));
  for (int i = 0; i < 5; ++i)
    testing::Touch(dir.path() / "sub" / ("q" + std::to_string(i) + ".jpg"));
  for (int jobs : {1, 3}) {
    ShrinkSettings settings;
    settings.m_bRecursive = 1;
    RecordingReport report;
    std::atomic<int> begun{0};
    const auto lines = RunWalk(dir.path(), settings, report, jobs, [&](const PhotoLocation& photo) {
      if (++begun == 2) report.stop = true;  // the second photo asks for a stop
      return PassStep(photo);
    });
    const auto photos = std::count_if(lines.begin(), lines.end(),
                                      [](const std::string& l) { return l.starts_with("[PASS]"); });
    EXPECT_EQ(photos, begun.load()) << "every photo begun is logged, jobs " << jobs;
    EXPECT_LE(begun.load(), jobs + 1) << "nothing is begun after the stop, jobs " << jobs;
  }
}

// A photo whose encode was abandoned at the stop is treated as never begun: no line, no
// count, no PhotoEnded; the photos around it are logged as ever.
TEST(WalkFolder, AnAbandonedPhotoGetsNoLineAndIsNotCounted) {
  TempDir dir;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) testing::Touch(dir.path() / name);
  RecordingReport report;
  ShrinkSettings settings;
  settings.m_strFolder = dir.path();
  ShrinkRun run(settings, report, 1, [](const PhotoLocation& photo) {
    PhotoOutcome outcome = PassStep(photo);
    if (photo.path.ends_with("b.jpg")) {
      outcome.status = PhotoStatus::kSaveFailed;
      outcome.abandoned = true;
    }
    return outcome;
  });
  run.WalkFolder(dir.path());
  const auto lines = report.lines();
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& l) { return l.find("b.jpg") != std::string::npos; }),
      0);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("[PASS]"); }),
            2);
  EXPECT_EQ(run.Counts().passed, 2);
  EXPECT_EQ(run.Counts().Errors(), 0);
  EXPECT_EQ(report.outcomes().size(), 2u);
}

// With several jobs the largest photos begin first, so that no core idles at the end of a
// run on one big photo met late; with one job the walk order is kept.
TEST(ShrinkRun, LargestPhotosBeginFirstWithSeveralJobs) {
  TempDir dir;
  for (int i = 0; i < 12; ++i) {
    std::ofstream(dir.path() / ("p" + std::to_string(i) + ".jpg"))
        << std::string((i * 7 % 12 + 1) * 1000, 'x');
  }
  for (int jobs : {1, 2}) {
    std::mutex mutex;
    std::vector<std::uintmax_t> begun;
    RecordingReport report;
    RunWalk(dir.path(), {}, report, jobs, [&](const PhotoLocation& photo) {
      std::lock_guard lock(mutex);
      begun.push_back(fs::file_size(photo.path));
      return PassStep(photo);
    });
    ASSERT_EQ(begun.size(), 12u);
    if (jobs == 1) {
      EXPECT_FALSE(std::is_sorted(begun.rbegin(), begun.rend())) << "walk order, not size order";
    } else {
      // Two workers may record neighbours in either order, and a photo can only begin once
      // one begun earlier has ended: the largest is among the first two, the smallest among
      // the last three.
      EXPECT_TRUE(begun[0] == 12000u || begun[1] == 12000u);
      EXPECT_NE(std::find(begun.end() - 3, begun.end(), 1000u), begun.end());
    }
  }
}

TEST(ShrinkRun, TallyIsExactWithParallelPhotos) {
  TempDir dir;
  for (int i = 0; i < 200; ++i) testing::Touch(dir.path() / ("p" + std::to_string(i) + ".jpg"));
  RecordingReport report;
  ShrinkSettings settings;
  settings.m_strFolder = dir.path();
  ShrinkRun run(settings, report, 4, [](const PhotoLocation& photo) {
    PhotoOutcome outcome;
    outcome.status = PhotoStatus::kDone;
    outcome.path = photo.path;
    const int n = std::stoi(photo.name.substr(1));
    outcome.old_kb = 1024.0 + n;
    outcome.new_kb = n % 10 == 0 ? 2000.0 + n : 512.0;  // every tenth photo grew
    return outcome;
  });
  run.WalkFolder(dir.path());
  double expected = 0;
  for (int n = 0; n < 200; ++n) expected += n % 10 == 0 ? 0.0 : 512.0 + n;
  EXPECT_DOUBLE_EQ(run.SavedKB(), expected);
  const auto shown = report.shown();
  ASSERT_EQ(shown.size(), 200u);
  EXPECT_DOUBLE_EQ(shown.back(), expected);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_EQ(run.Counts().done, 200);
}

// A watch meets a photo more than once: half-written it fails, whole it is written, and
// written again once changed; the counts and the saved total hold its last outcome alone,
// while every line stays. Without CountEachPhotoOnce every outcome counts, as in a walk.
TEST(ShrinkRun, AWatchCountsAPhotoOnceByItsLastOutcome) {
  for (const bool once : {true, false}) {
    TempDir dir;
    testing::Touch(dir.path() / "p.jpg");
    testing::Touch(dir.path() / "q.jpg");
    RecordingReport report;
    ShrinkSettings settings;
    settings.m_strFolder = dir.path();
    std::map<std::string, int> seen;
    ShrinkRun run(settings, report, 2, [&](const PhotoLocation& photo) {
      PhotoOutcome outcome;
      outcome.path = photo.path;
      const int time = seen[photo.name]++;
      outcome.status = photo.name == "q.jpg" || time == 0 ? PhotoStatus::kReadFailed
                                                          : PhotoStatus::kDone;
      outcome.old_kb = 100.0;
      outcome.new_kb = time == 1 ? 40.0 : 70.0;
      return outcome;
    });
    if (once) run.CountEachPhotoOnce();
    for (int i = 0; i < 3; ++i) {
      run.HandArrival(dir.path() / "p.jpg");
      run.WaitForPhotos();
    }
    run.HandArrival(dir.path() / "q.jpg");
    run.WaitForPhotos();
    EXPECT_EQ(report.lines().size(), 4u);
    const RunCounts counts = run.Counts();
    EXPECT_EQ(counts.done, once ? 1 : 2) << once;
    EXPECT_EQ(counts.read_failed, once ? 1 : 2) << once;
    EXPECT_DOUBLE_EQ(run.SavedKB(), once ? 30.0 : 90.0) << once;
  }
}

// A photo whose step throws (running out of memory may) still gets its failure line and its
// count, with one job and with several, and the photos around it are handled as usual.
TEST(ShrinkRun, APhotoWhoseStepThrowsGetsItsLineAndCountsAsFailed) {
  TempDir dir;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) testing::Touch(dir.path() / name);
  for (const int jobs : {1, 2}) {
    RecordingReport report;
    ShrinkSettings settings;
    settings.m_strFolder = dir.path();
    ShrinkRun run(settings, report, jobs, [](const PhotoLocation& photo) {
      if (photo.name == "b.jpg") throw std::bad_alloc();
      return PassStep(photo);
    });
    run.WalkFolder(dir.path());
    const auto lines = report.lines();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "[ERROR] " + (dir / "b.jpg") + " Can not Read!"),
        lines.end())
        << jobs;
    EXPECT_EQ(run.Counts().read_failed, 1) << jobs;
    EXPECT_EQ(run.Counts().passed, 2) << jobs;
    const auto outcomes = report.outcomes();
    ASSERT_EQ(outcomes.size(), 3u);
    const auto failed = std::find_if(outcomes.begin(), outcomes.end(), [](const PhotoOutcome& o) {
      return o.status == PhotoStatus::kReadFailed;
    });
    ASSERT_NE(failed, outcomes.end());
    EXPECT_EQ(failed->detail, "out of memory");
  }
}

// Photos begun together never hold more than the budget by their estimate; one over it runs
// alone; smaller photos fill the other workers meanwhile.
TEST(ShrinkRun, PhotosBegunTogetherStayWithinTheMemoryBudget) {
  TempDir dir;
  const auto big =
      testing::JpegBytes(testing::MakePattern(640, 480), testing::JpegKind::kProgressive);
  const auto small = testing::JpegBytes(testing::MakePattern(64, 48));
  for (int i = 0; i < 3; ++i) testing::WriteBytes(dir / ("big" + std::to_string(i) + ".jpg"), big);
  for (int i = 0; i < 6; ++i)
    testing::WriteBytes(dir / ("small" + std::to_string(i) + ".jpg"), small);
  const auto folder = DirHandle::Open(dir.path());
  const std::uint64_t big_memory =
      EstimatePhotoMemory(folder, "big0.jpg", big.size(), 1.0, ImageFormat::kJpeg, false);
  ASSERT_GT(big_memory, 1'000'000u);

  struct Case {
    std::uint64_t budget;
    int most_big_at_once;
    bool big_ever_with_another;
  };
  for (const Case& c :
       {Case{big_memory * 3 / 2, 1, true}, Case{big_memory / 2, 1, false}, Case{0, 3, true}}) {
    std::mutex mutex;
    int big_now = 0, any_now = 0, most_big = 0;
    bool big_with_another = false;
    ShrinkSettings settings;
    settings.m_strFolder = dir.path();
    RecordingReport report;
    ShrinkRun run(settings, report, 3, [&](const PhotoLocation& photo) {
      const bool is_big = photo.name.starts_with("big");
      {
        std::lock_guard lock(mutex);
        ++any_now;
        big_now += is_big;
        most_big = std::max(most_big, big_now);
        if (big_now > 0 && any_now > 1) big_with_another = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(is_big ? 60 : 15));
      {
        std::lock_guard lock(mutex);
        --any_now;
        big_now -= is_big;
      }
      return PassStep(photo);
    });
    run.SetMemoryBudget(c.budget);
    run.WalkFolder(dir.path());
    EXPECT_EQ(run.Counts().passed, 9) << "budget " << c.budget;
    EXPECT_EQ(most_big, c.most_big_at_once) << "budget " << c.budget;
    EXPECT_EQ(big_with_another, c.big_ever_with_another) << "budget " << c.budget;
  }
}

// Each outcome carries the wall time of its own photo step, measured around it.
TEST(ShrinkRun, OutcomesCarryTheTimeOfTheirStep) {
  TempDir dir;
  for (int i = 0; i < 6; ++i) testing::Touch(dir.path() / ("p" + std::to_string(i) + ".jpg"));
  for (int jobs : {1, 2}) {
    std::mutex mutex;
    std::map<std::string, double> inside;  // what each step measured of itself
    RecordingReport report;
    RunWalk(dir.path(), {}, report, jobs, [&](const PhotoLocation& photo) {
      const auto begun = std::chrono::steady_clock::now();
      const int n = std::stoi(photo.name.substr(1));
      auto now = begun;
      while (now - begun < std::chrono::milliseconds(n)) now = std::chrono::steady_clock::now();
      std::lock_guard lock(mutex);
      inside[photo.path] = std::chrono::duration<double, std::milli>(now - begun).count();
      return PassStep(photo);
    });
    const auto outcomes = report.outcomes();
    ASSERT_EQ(outcomes.size(), 6u);
    for (const auto& outcome : outcomes) {
      EXPECT_GE(outcome.milliseconds, inside.at(outcome.path)) << outcome.path;
    }
  }
}

// With the real photo step: the run's own outputs are never handed back to it, however the
// folder's enumeration orders them.
TEST(ShrinkRun, NeverProcessesAFileItWroteItself) {
  // Enough entries that the enumeration reads the folder in several batches, so that files
  // written during the walk can turn up in a later batch.
  constexpr int kPhotos = 1500;
  const auto jpeg =
      testing::JpegBytes(testing::MakePattern(1000, 8), testing::JpegKind::kBaseline, 50);
  for (int jobs : {1, 2}) {
    TempDir dir;
    for (int i = 0; i < kPhotos; ++i)
      testing::WriteBytes(dir / ("p" + std::to_string(i) + ".jpg"), jpeg);
    ShrinkSettings settings;
    settings.m_fScale = 1.0f;
    settings.m_nSideThreshold = 1000;
    settings.m_strFolder = dir.path();
    RecordingReport report;
    ShrinkRun run(settings, report, jobs);
    run.WalkFolder(dir.path());
    EXPECT_EQ(run.Counts().done, kPhotos) << "jobs " << jobs;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      EXPECT_EQ(entry.path().string().find(".small.jpg.small.jpg"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace shrinkwell
