// Photos waiting in a small window before they begin: the largest that the pool lets begin
// goes first, a window of 0 begins each photo as it is met, and a drain stops when asked.
#include "run/waiting_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "photo/photo_location.h"
#include "run/photo_pool.h"

namespace shrinkwell {
namespace {

PhotoLocation Named(const std::string& name) {
  PhotoLocation photo;
  photo.name = name;
  photo.path = "/p/" + name;
  return photo;
}

TEST(WaitingWindowTest, TheLargestBeginsFirst) {
  PhotoPool pool(1);
  std::vector<std::string> begun;
  WaitingWindow window(pool, 2, [&](PhotoLocation photo, std::uint64_t) {
    begun.push_back(photo.name);
  });
  EXPECT_TRUE(window.Chooses());
  window.Add(Named("small"), 10);
  window.Add(Named("large"), 900);
  EXPECT_TRUE(begun.empty());  // both wait
  window.Add(Named("medium"), 300);  // the window is full: the best of three begins
  EXPECT_EQ(begun, std::vector<std::string>{"large"});
  window.Add(Named("huge"), 5000);
  window.Drain([] { return false; });
  EXPECT_EQ(begun, (std::vector<std::string>{"large", "huge", "medium", "small"}));
}

TEST(WaitingWindowTest, NoWindowBeginsEachPhotoAsItIsMet) {
  PhotoPool pool(1);
  std::vector<std::string> begun;
  WaitingWindow window(pool, 0, [&](PhotoLocation photo, std::uint64_t memory) {
    begun.push_back(photo.name + ":" + std::to_string(memory));
  });
  EXPECT_FALSE(window.Chooses());  // no estimates needed
  window.Add(Named("a"), 1);
  window.Add(Named("b"), 2);
  EXPECT_EQ(begun, (std::vector<std::string>{"a:1", "b:2"}));
}

TEST(WaitingWindowTest, DrainStopsWhenAskedAndTheRestCanBeTaken) {
  PhotoPool pool(1);
  int begun = 0;
  WaitingWindow window(pool, 5, [&](PhotoLocation, std::uint64_t) { ++begun; });
  for (int i = 0; i < 4; ++i) window.Add(Named("p" + std::to_string(i)), 100 + i);
  window.Drain([&] { return begun == 1; });
  EXPECT_EQ(begun, 1);  // the rest were dropped
  EXPECT_TRUE(window.TakeWaiting().empty());
  WaitingWindow failed(pool, 5, [&](PhotoLocation, std::uint64_t) { ++begun; });
  failed.Add(Named("x"), 1);
  failed.Add(Named("y"), 2);
  const std::vector<PhotoLocation> waiting = failed.TakeWaiting();
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[0].name, "x");
  EXPECT_EQ(begun, 1);
}

}  // namespace
}  // namespace shrinkwell
