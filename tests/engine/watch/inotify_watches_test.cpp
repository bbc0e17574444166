// A watch's inotify watches: one per folder, known however it was reached, the path each
// stands for, removed with everything under a folder moved away, and the words for the
// system's limit.
#include "watch/inotify_watches.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixture_images.h"

namespace shrinkwell {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

TEST(InotifyWatchesTest, OneWatchPerFolderWithItsPath) {
  TempDir dir;
  const std::string root = dir.path().string();
  fs::create_directories(root + "/a/b");
  fs::create_directories(root + "/ab");
  fs::create_directory_symlink(root + "/a", root + "/link");
  InotifyWatches watches;
  ASSERT_TRUE(watches.valid());
  std::string error;
  for (const char* folder : {"", "/a", "/a/b", "/ab"}) {
    EXPECT_EQ(watches.Add(DirHandle::Open(root + folder), root + folder, error),
              InotifyWatches::Added::kNew)
        << folder << " " << error;
  }
  // The same folder under another path changes nothing.
  EXPECT_EQ(watches.Add(DirHandle::Open(root + "/link"), root + "/link", error),
            InotifyWatches::Added::kKnown);
  EXPECT_EQ(watches.Add(DirHandle(), root + "/none", error), InotifyWatches::Added::kGone);
  EXPECT_EQ(watches.Count(), 4u);
  // Moved away: the folder and everything under it, but not a sibling sharing its prefix.
  watches.RemoveUnder(root + "/a");
  EXPECT_EQ(watches.Count(), 2u);
  EXPECT_EQ(watches.Add(DirHandle::Open(root + "/ab"), root + "/ab", error),
            InotifyWatches::Added::kKnown);
  EXPECT_EQ(watches.Add(DirHandle::Open(root + "/a/b"), root + "/a/b", error),
            InotifyWatches::Added::kNew);
}

TEST(InotifyWatchesTest, PathOfAWatchUntilForgotten) {
  TempDir dir;
  InotifyWatches watches;
  std::string error;
  ASSERT_EQ(watches.Add(DirHandle::Open(dir.path()), "shown/as/this", error),
            InotifyWatches::Added::kNew);
  // The first watch of a fresh instance; its number is the kernel's, found by its path.
  int wd = -1;
  for (int candidate = 1; candidate < 16 && wd < 0; ++candidate) {
    if (watches.PathOf(candidate) != nullptr) wd = candidate;
  }
  ASSERT_GT(wd, 0);
  EXPECT_EQ(*watches.PathOf(wd), "shown/as/this");
  watches.Forget(wd);
  EXPECT_EQ(watches.PathOf(wd), nullptr);
  EXPECT_EQ(watches.Count(), 0u);
}

TEST(WatchLimitWordsTest, NamesTheLimitAndHowToRaiseIt) {
  const std::string words = WatchLimitWords(70000);
  EXPECT_NE(words.find("fs.inotify.max_user_watches is "), std::string::npos) << words;
  EXPECT_NE(words.find("70000 folders are watched here"), std::string::npos) << words;
  const std::string raise = "sudo sysctl fs.inotify.max_user_watches=";
  const std::size_t at = words.find(raise);
  ASSERT_NE(at, std::string::npos);
  // What it is raised to leaves room for every folder watched here, twice over.
  EXPECT_GE(std::stol(words.substr(at + raise.size())), 140000);
}

}  // namespace
}  // namespace shrinkwell
