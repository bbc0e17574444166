// A watch over a real folder, whose own writes (beside the photos, into an output folder
// inside it, a copy of an output that lost its extended attributes) never wake it, and whose
// arrivals beyond its queue give way to a rescan.
#include "watch/folder_watch.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "fixture_images.h"
#include "recording_report.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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
