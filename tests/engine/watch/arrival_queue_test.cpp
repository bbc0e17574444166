// The queue between a watch's event thread and its run: bounded, giving way to a rescan that
// stands in for the photos it could not hold, resting once, and ended by the first end.
#include "watch/arrival_queue.h"

#include <gtest/gtest.h>

namespace shrinkwell {
namespace {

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

}  // namespace
}  // namespace shrinkwell
