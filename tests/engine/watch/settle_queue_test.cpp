// When a photo a watch saw arrive has settled: unchanged for the settle time, in a queue of
// bounded size that forgets the folders moved away.
#include "watch/settle_queue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace shrinkwell {
namespace {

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

}  // namespace
}  // namespace shrinkwell
