// The event side of a watch: it watches the whole tree before it starts, hands a photo that
// settled in a folder made meanwhile to the arrival queue, and ends the queue when the stop
// descriptor becomes readable.
#include "watch/watch_events.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "fixture_images.h"
#include "recording_report.h"
#include "run/shrink_run.h"
#include "shrink_settings.h"
#include "watch/arrival_queue.h"

namespace shrinkwell {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

TEST(WatchEventsTest, APhotoInANewFolderArrivesAndAStopEnds) {
  TempDir dir;
  const std::string root = dir.path().string();
  fs::create_directories(root + "/a/b");
  ShrinkSettings settings;
  settings.m_strFolder = root;
  settings.m_bRecursive = 1;
  testing::RecordingReport report;
  ShrinkRun run(settings, report, 1);
  ArrivalQueue arrivals(16);
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  {
    WatchEvents events(settings, run, arrivals, std::chrono::milliseconds(50), 16, stop[0]);
    EXPECT_EQ(events.WatchTree(), "");
    EXPECT_EQ(events.FoldersWatched(), 3);
    events.Start();
    fs::create_directories(root + "/new");
    testing::WriteBytes(root + "/new/p.jpg", testing::JpegBytes(testing::MakePattern(16, 16)));
    testing::WriteBytes(root + "/notes.txt", {1, 2, 3});  // no photo of the run
    ArrivalQueue::Next next = arrivals.Take();
    while (next.kind == ArrivalQueue::Next::Kind::kIdle) next = arrivals.Take();
    ASSERT_EQ(next.kind, ArrivalQueue::Next::Kind::kPhoto);
    EXPECT_EQ(next.path, root + "/new/p.jpg");
    EXPECT_EQ(events.FoldersWatched(), 4);  // the new folder is watched too
    ASSERT_EQ(::write(stop[1], "x", 1), 1);
    do {
      next = arrivals.Take();
    } while (next.kind == ArrivalQueue::Next::Kind::kIdle);
    EXPECT_EQ(next.kind, ArrivalQueue::Next::Kind::kEnd);
    EXPECT_EQ(arrivals.EndError(), "");  // a stop, not a failure
  }
  ::close(stop[0]);
  ::close(stop[1]);
}

}  // namespace
}  // namespace shrinkwell
