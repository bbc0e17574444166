// A photo's file opened once: only a regular file of at most kMaxPhotoBytes, never blocking;
// read whole from its start, as far as it goes when it shrank meanwhile.
#include "photo/photo_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fixture_images.h"
#include "photo/photo_location.h"

namespace shrinkwell {
namespace {

using testing::TempDir;

struct OpenCase {
  const char* name;
  const char* file;
  const char* error;  // null: opens
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenPhotoFileTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenPhotoFileTest, OnlyARegularFileWithinTheLimit) {
  TempDir dir;
  testing::WriteBytes(dir / "a.jpg", {1, 2, 3});
  ASSERT_EQ(::mkfifo((dir / "fifo.jpg").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir / "a.jpg", dir.path() / "link.jpg");
  {
    // Sparse: takes no room on disk.
    const int fd = ::open((dir / "huge.jpg").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kMaxPhotoBytes + 1), 0);
    ::close(fd);
    const int at_limit = ::open((dir / "limit.jpg").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::ftruncate(at_limit, kMaxPhotoBytes), 0);
    ::close(at_limit);
  }
  PhotoFile file;
  std::string error;
  const bool opened = OpenPhotoFile(LocatePhoto(dir / GetParam().file), file, error);
  if (GetParam().error == nullptr) {
    EXPECT_TRUE(opened) << error;
    EXPECT_TRUE(file.fd.valid());
  } else {
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, GetParam().error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenPhotoFileTest,
    ::testing::Values(OpenCase{"Regular", "a.jpg", nullptr},
                      OpenCase{"AtTheLimit", "limit.jpg", nullptr},
                      OpenCase{"TooLarge", "huge.jpg", "file too large"},
                      OpenCase{"Fifo", "fifo.jpg", "not a regular file"},
                      OpenCase{"Link", "link.jpg", "a symbolic link"},
                      OpenCase{"FolderNotOpen", "none/a.jpg", "folder not open"}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

TEST(ReadPhotoBytesTest, WholeFromItsStartOrWhatIsLeft) {
  TempDir dir;
  const std::vector<std::uint8_t> bytes = testing::JpegBytes(testing::MakePattern(64, 48));
  testing::WriteBytes(dir / "a.jpg", bytes);
  PhotoFile file;
  std::string error;
  ASSERT_TRUE(OpenPhotoFile(LocatePhoto(dir / "a.jpg"), file, error)) << error;
  EXPECT_EQ(file.info.st_size, static_cast<off_t>(bytes.size()));
  char skip[5];
  ASSERT_EQ(::read(file.fd.get(), skip, 5), 5);  // from its start, wherever the offset is
  ByteBuffer read;
  ASSERT_TRUE(ReadPhotoBytes(file, read, error)) << error;
  EXPECT_TRUE(std::equal(read.begin(), read.end(), bytes.begin(), bytes.end()));
  ASSERT_EQ(::truncate((dir / "a.jpg").c_str(), 100), 0);  // shrank after it was opened
  ByteBuffer shrunk;
  ASSERT_TRUE(ReadPhotoBytes(file, shrunk, error)) << error;
  ASSERT_EQ(shrunk.size(), 100u);
  EXPECT_TRUE(std::equal(shrunk.begin(), shrunk.end(), bytes.begin()));
}

}  // namespace
}  // namespace shrinkwell
