// Owned descriptors and open folders: a descriptor is closed exactly once, wherever it was
// moved; a child folder is never reached through a symbolic link unless asked.
#include "fs/dir_handle.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "fixture_images.h"

namespace shrinkwell {
namespace {

using testing::TempDir;

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFdTest, ClosesOnceWhereverItWasMoved) {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    UniqueFd first(fd);
    UniqueFd second(std::move(first));
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(second.get(), fd);
    UniqueFd third;
    third = std::move(second);
    EXPECT_FALSE(second.valid());
    EXPECT_TRUE(IsOpen(fd));
    third = std::move(third);  // onto itself: still open
    EXPECT_TRUE(IsOpen(fd));
  }
  EXPECT_FALSE(IsOpen(fd));
}

TEST(UniqueFdTest, AssigningClosesTheOneHeld) {
  const int a = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int b = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  UniqueFd held(a);
  held = UniqueFd(b);
  EXPECT_FALSE(IsOpen(a));
  EXPECT_TRUE(IsOpen(b));
  held.Reset();
  EXPECT_FALSE(held.valid());
  EXPECT_FALSE(IsOpen(b));
}

class DirHandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_.path() / "inner");
    testing::Touch(dir_ / "inner/photo.jpg");
    testing::Touch(dir_ / "file.jpg");
    std::filesystem::create_directory_symlink(dir_.path() / "inner", dir_.path() / "link");
  }
  TempDir dir_;
};

TEST_F(DirHandleTest, OpensFoldersOnly) {
  EXPECT_TRUE(DirHandle::Open(dir_.path()).valid());
  EXPECT_FALSE(DirHandle::Open(dir_ / "file.jpg").valid());
  EXPECT_FALSE(DirHandle::Open(dir_ / "missing").valid());
  EXPECT_FALSE(DirHandle().valid());
  // The user's own path may go through a link.
  EXPECT_TRUE(DirHandle::Open(dir_ / "link").valid());
}

TEST_F(DirHandleTest, ChildIsNeverReachedThroughALink) {
  const DirHandle root = DirHandle::Open(dir_.path());
  const DirHandle inner = root.OpenChild("inner");
  ASSERT_TRUE(inner.valid());
  struct stat info {};
  EXPECT_EQ(::fstatat(inner.fd(), "photo.jpg", &info, 0), 0);  // it is that folder
  errno = 0;
  EXPECT_FALSE(root.OpenChild("link").valid());
  EXPECT_EQ(errno, ELOOP);
  // A file is no folder, and not named a link.
  errno = 0;
  EXPECT_FALSE(root.OpenChild("file.jpg").valid());
  EXPECT_EQ(errno, ENOTDIR);
  // Only a walk asked to follow links gets through one.
  const DirHandle linked = root.OpenLinkedChild("link");
  ASSERT_TRUE(linked.valid());
  EXPECT_EQ(::fstatat(linked.fd(), "photo.jpg", &info, 0), 0);
  EXPECT_FALSE(root.OpenLinkedChild("file.jpg").valid());
}

}  // namespace
}  // namespace shrinkwell
