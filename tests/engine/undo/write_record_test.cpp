// What a run wrote, kept for its undo: a file counts as the one recorded only with the same
// identity, size and time; a copy keeps only its size and time.
#include "undo/write_record.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "fixture_images.h"

namespace shrinkwell {
namespace {

using testing::TempDir;

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

TEST(FileIdentityTest, TheSameFileUnchangedOrACopy) {
  TempDir dir;
  const std::string path = dir / "out.jpg";
  testing::WriteBytes(path, {1, 2, 3});
  const FileIdentity recorded = IdentityOf(StatOf(path));
  EXPECT_TRUE(recorded.Is(StatOf(path)));
  EXPECT_EQ(recorded, IdentityOf(StatOf(path)));

  // A copy with the same bytes and time, under the same name: another file.
  const std::string copy = dir / "copy.jpg";
  std::filesystem::copy_file(path, copy);
  std::filesystem::last_write_time(copy, std::filesystem::last_write_time(path));
  std::filesystem::rename(copy, path);
  EXPECT_FALSE(recorded.Is(StatOf(path)));
  EXPECT_TRUE(recorded.SameSizeAndTime(StatOf(path)));

  // Changed: neither.
  testing::WriteBytes(path, {1, 2, 3, 4});
  EXPECT_FALSE(recorded.Is(StatOf(path)));
  EXPECT_FALSE(recorded.SameSizeAndTime(StatOf(path)));
}

TEST(FileIdentityTest, TimeCountsToTheNanosecond) {
  TempDir dir;
  const std::string path = dir / "out.jpg";
  testing::WriteBytes(path, {1, 2, 3});
  struct timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 500}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const FileIdentity recorded = IdentityOf(StatOf(path));
  EXPECT_EQ(recorded.mtime_sec, 1'700'000'000);
  EXPECT_EQ(recorded.mtime_nsec, 500);
  times[1].tv_nsec = 501;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_FALSE(recorded.Is(StatOf(path)));
  EXPECT_FALSE(recorded.SameSizeAndTime(StatOf(path)));
}

}  // namespace
}  // namespace shrinkwell
