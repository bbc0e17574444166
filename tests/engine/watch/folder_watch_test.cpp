// The watch's parts: when a photo has settled, which names are a sync client's temporaries,
// how the queue between its threads gives way to a rescan; and a watch over a real folder
// whose own writes (beside the photos, into an output folder inside it, a copy of an output
// that lost its extended attributes) never wake it.
#include "watch/folder_watch.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "fixture_images.h"
#include "recording_report.h"
#include "watch/arrival_queue.h"
#include "watch/settle_queue.h"
#include "watch/sync_temp_names.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = SettleQueue::Clock;

FileState Sized(std::int64_t size) { return FileState{1, 2, size, 100, 0}; }

TEST(SettleQueue, TakesAPhotoOnceUnchangedForTheSettleTime) {
  SettleQueue queue(2s, 10);
  const Clock::time_point t0{};
  std::int64_t size_now = 10;
  const auto look = [&](const std::string&) -> std::optional<FileState> {
    if (size_now < 0) return std::nullopt;
    return Sized(size_now);
  };
  ASSERT_TRUE(queue.Note("/f/a.jpg", Sized(10), t0));
  ASSERT_TRUE(queue.Note("/f/b.jpg", Sized(10), t0 + 500ms));
  EXPECT_EQ(queue.NextDue(), t0 + 2s);
  EXPECT_TRUE(queue.TakeSettled(t0 + 1999ms, look).empty());
  EXPECT_EQ(queue.TakeSettled(t0 + 2500ms, look),
            (std::vector<std::string>{"/f/a.jpg", "/f/b.jpg"}));
  EXPECT_EQ(queue.size(), 0u);

  // A new sign begins the settle time anew; a change seen at its end adds another.
  ASSERT_TRUE(queue.Note("/f/c.jpg", Sized(10), t0));
  ASSERT_TRUE(queue.Note("/f/c.jpg", Sized(10), t0 + 1500ms));
  EXPECT_EQ(queue.NextDue(), t0 + 3500ms);  // the stale first record does not wake anyone
  size_now = 20;
  EXPECT_TRUE(queue.TakeSettled(t0 + 3500ms, look).empty());
  EXPECT_TRUE(queue.TakeSettled(t0 + 5400ms, look).empty());
  EXPECT_EQ(queue.TakeSettled(t0 + 5500ms, look), std::vector<std::string>{"/f/c.jpg"});

  // Gone before its time ends: forgotten, never taken.
  ASSERT_TRUE(queue.Note("/f/d.jpg", Sized(10), t0));
  size_now = -1;
  EXPECT_TRUE(queue.TakeSettled(t0 + 2s, look).empty());
  EXPECT_EQ(queue.size(), 0u);
  EXPECT_FALSE(queue.NextDue().has_value());
}

TEST(SettleQueue, IsBoundedAndForgetsMovedFolders) {
  SettleQueue queue(2s, 2);
  const Clock::time_point t0{};
  EXPECT_TRUE(queue.Note("/f/a/x.jpg", Sized(1), t0));
  EXPECT_TRUE(queue.Note("/f/ab.jpg", Sized(1), t0));
  EXPECT_FALSE(queue.Note("/f/c.jpg", Sized(1), t0));
  EXPECT_TRUE(queue.Note("/f/ab.jpg", Sized(2), t0));  // one that waits already
  queue.ForgetUnder("/f/a");
  EXPECT_EQ(queue.size(), 1u);
  const auto look = [](const std::string&) { return std::optional<FileState>(Sized(2)); };
  EXPECT_EQ(queue.TakeSettled(t0 + 2s, look), std::vector<std::string>{"/f/ab.jpg"});
}

TEST(SyncTempNames, AreNeverPhotos) {
  const struct {
    const char* name;
    bool temp;
  } cases[] = {
      {".syncthing.IMG_0001.jpg.tmp", true},
      {"~syncthing~IMG_0001.jpg.tmp", true},
      {".IMG_0001.jpg.~3f2a", true},
      {"IMG_0001.jpg.part", true},
      {"IMG_0001.jpg.ocTransferId1234.part", true},
      {".shrinkwell-0123456789abcdef.tmp", true},
      {"IMG_0001.jpg", false},
      {".hidden.jpg", false},
      {"IMG~1.jpg", false},
      {"syncthing.jpg", false},
      {".IMG_0001.jpg.~", false},
      {"part.jpg", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSyncTempName(c.name), c.temp) << c.name;
}

TEST(ArrivalQueue, IsBoundedGivesWayToARescanAndRestsOnce) {
  ArrivalQueue queue(2);
  EXPECT_EQ(queue.Take().kind, ArrivalQueue::Next::Kind::kIdle);  // the first run's end
  EXPECT_TRUE(queue.Push("/f/a.jpg"));
  EXPECT_TRUE(queue.Push("/f/b.jpg"));
  EXPECT_EQ(queue.Take().path, "/f/a.jpg");
  EXPECT_TRUE(queue.Push("/f/c.jpg"));
  EXPECT_FALSE(queue.Push("/f/d.jpg"));  // over the capacity: the caller asks for a rescan
  queue.Rescan();                        // which stands in for the photos waiting
  EXPECT_TRUE(queue.Push("/f/e.jpg"));   // and, still to begin, will meet this one too
  EXPECT_EQ(queue.Take().kind, ArrivalQueue::Next::Kind::kRescan);
  EXPECT_EQ(queue.Take().kind, ArrivalQueue::Next::Kind::kIdle);
  queue.Push("/f/f.jpg");
  EXPECT_EQ(queue.Take().path, "/f/f.jpg");
  EXPECT_EQ(queue.Take().kind, ArrivalQueue::Next::Kind::kIdle);
  queue.Push("/f/g.jpg");
  queue.End("gone");
  queue.End("");  // the first end counts
  EXPECT_EQ(queue.Take().kind, ArrivalQueue::Next::Kind::kEnd);
  EXPECT_EQ(queue.EndError(), "gone");
}

// A watch on its own thread, ended through its stop descriptor.
class RunningWatch {
 public:
  RunningWatch(const ShrinkSettings& settings, testing::RecordingReport& report,
               std::size_t capacity = 100000)
      : run_(settings, report, 2), stop_(::eventfd(0, EFD_CLOEXEC)) {
    WatchOptions options;
    options.settle = 200ms;
    options.stop_fd = stop_;
    options.capacity = capacity;
    thread_ =
        std::thread([this, &settings, options] { error_ = WatchFolder(run_, settings, options); });
  }
  ~RunningWatch() {
    if (thread_.joinable()) Stop();
  }
  std::string Stop() {
    const std::uint64_t one = 1;
    EXPECT_EQ(::write(stop_, &one, sizeof one), 8);
    thread_.join();
    ::close(stop_);
    return error_;
  }

 private:
  ShrinkRun run_;
  int stop_;
  std::string error_;
  std::thread thread_;
};

void WaitForIdles(const testing::RecordingReport& report, int idles) {
  for (int i = 0; i < 400 && report.idles.load() < idles; ++i) std::this_thread::sleep_for(25ms);
  ASSERT_GE(report.idles.load(), idles);
}

void WaitForOutcome(const testing::RecordingReport& report, const std::string& path) {
  const auto has = [&] {
    const auto outcomes = report.outcomes();
    return std::any_of(outcomes.begin(), outcomes.end(),
                       [&](const PhotoOutcome& outcome) { return outcome.path == path; });
  };
  for (int i = 0; i < 400 && !has(); ++i) std::this_thread::sleep_for(25ms);
  ASSERT_TRUE(has()) << path;
}

TEST(FolderWatch, ItsOwnWritesNeverWakeIt) {
  testing::TempDir dir;
  const auto photo = testing::JpegBytes(testing::MakePattern(1200, 900, 3));
  for (const bool output_folder : {false, true}) {
    SCOPED_TRACE(output_folder ? "into an output folder inside" : "beside the photos");
    const fs::path folder = fs::path(dir.path()) / (output_folder ? "out" : "beside");
    fs::create_directories(folder / "sub");
    testing::WriteBytes(folder / "first.jpg", photo);
    ShrinkSettings settings;
    settings.m_strFolder = folder.string();
    settings.m_fScale = 0.5f;
    settings.m_nSideThreshold = 1000;
    settings.m_bRecursive = 1;
    if (output_folder) settings.m_strOutputFolder = (folder / "small").string();
    testing::RecordingReport report;
    RunningWatch watch(settings, report);
    WaitForIdles(report, 1);  // after the first run
    const std::string arrived = (folder / "sub" / "a.jpg").string();
    testing::WriteBytes(arrived, photo);
    WaitForOutcome(report, arrived);
    // An output copied in by a tool that keeps no extended attributes: the marker in the
    // file tells it is ours.
    const fs::path output =
        output_folder ? folder / "small" / "sub" / "a.jpg" : folder / "sub" / "a.jpg.small.jpg";
    ASSERT_TRUE(fs::exists(output));
    fs::copy_file(output, folder / "copied-output.jpg");
    std::this_thread::sleep_for(800ms);  // a settle time and more: a wake would show now
    EXPECT_EQ(watch.Stop(), "");

    std::vector<std::string> lines;
    for (const PhotoOutcome& outcome : report.outcomes()) {
      lines.push_back(outcome.path + (outcome.status == PhotoStatus::kDone ? " done" : " other"));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{(folder / "first.jpg").string() + " done",
                                               arrived + " done"}));
    ASSERT_FALSE(report.watching().empty());
    EXPECT_EQ(report.watching().front(), 2);  // the folder and sub, never the output folder
    EXPECT_FALSE(report.overlapped());
  }
}

// More photos at once than may wait: they give way to a whole run, which handles each of
// them once; none is lost and none is done twice.
TEST(FolderWatch, TooManyAtOnceGiveWayToARescan) {
  testing::TempDir dir;
  const fs::path folder = fs::path(dir.path()) / "Phone";
  const fs::path staging = fs::path(dir.path()) / "staging";
  fs::create_directories(folder);
  fs::create_directories(staging);
  const auto photo = testing::JpegBytes(testing::MakePattern(1200, 900, 5));
  std::vector<std::string> arrived;
  for (int i = 0; i < 24; ++i) {
    const std::string name = "p" + std::to_string(i) + ".jpg";
    testing::WriteBytes(staging / name, photo);
    arrived.push_back((folder / name).string());
  }
  ShrinkSettings settings;
  settings.m_strFolder = folder.string();
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 1000;
  testing::RecordingReport report;
  RunningWatch watch(settings, report, 8);
  WaitForIdles(report, 1);
  for (int i = 0; i < 24; ++i) {
    const std::string name = "p" + std::to_string(i) + ".jpg";
    fs::rename(staging / name, folder / name);
  }
  for (const std::string& path : arrived) WaitForOutcome(report, path);
  std::this_thread::sleep_for(800ms);  // a photo done twice would show now
  EXPECT_EQ(watch.Stop(), "");
  EXPECT_GE(report.rescans.load(), 1);
  std::vector<std::string> done;
  for (const PhotoOutcome& outcome : report.outcomes()) {
    if (outcome.status == PhotoStatus::kDone) {
      done.push_back(outcome.path);
    } else {  // one the queue handled before the rescan met it
      EXPECT_EQ(outcome.pass_reason, PassReason::kUpToDate) << outcome.path;
    }
  }
  std::sort(done.begin(), done.end());
  std::sort(arrived.begin(), arrived.end());
  EXPECT_EQ(done, arrived);
  EXPECT_FALSE(report.overlapped());
}

}  // namespace
}  // namespace shrinkwell
