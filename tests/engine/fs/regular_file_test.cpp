// Opening a photo's file in a folder another party may fill: only a regular file opens; a
// FIFO is refused without blocking, a link unless asked, with a reason for each refusal.
#include "fs/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fixture_images.h"

namespace shrinkwell {
namespace {

using testing::TempDir;

struct OpenCase {
  const char* label;
  const char* name;
  bool follow_link;
  bool opens;
  const char* why;  // when refused; null: the system's reason, whatever it says
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.label; }

class OpenRegularFileTest : public ::testing::TestWithParam<OpenCase> {
 protected:
  static void Fill(const TempDir& dir) {
    testing::WriteBytes(dir / "photo.jpg", {1, 2, 3, 4, 5});
    std::filesystem::create_symlink(dir.path() / "photo.jpg", dir.path() / "link.jpg");
    std::filesystem::create_directory(dir.path() / "folder.jpg");
    ASSERT_EQ(::mkfifo((dir / "fifo.jpg").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.path() / "fifo.jpg", dir.path() / "to_fifo.jpg");
  }
};

TEST_P(OpenRegularFileTest, OpensOnlyARegularFile) {
  const OpenCase& c = GetParam();
  TempDir dir;
  Fill(dir);
  const DirHandle folder = DirHandle::Open(dir.path());
  struct stat info {};
  std::string error;
  const UniqueFd fd = OpenRegularFile(folder, c.name, c.follow_link, info, &error);
  EXPECT_EQ(fd.valid(), c.opens) << error;
  if (c.opens) {
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 5);
    char byte = 0;
    EXPECT_EQ(::read(fd.get(), &byte, 1), 1);  // opened for reading
    EXPECT_EQ(byte, 1);
  } else if (c.why != nullptr) {
    EXPECT_EQ(error, c.why);
  } else {
    EXPECT_FALSE(error.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, OpenRegularFileTest,
    ::testing::Values(OpenCase{"RegularFile", "photo.jpg", false, true, nullptr},
                      OpenCase{"LinkNotFollowed", "link.jpg", false, false, "a symbolic link"},
                      OpenCase{"LinkFollowedWhenAsked", "link.jpg", true, true, nullptr},
                      OpenCase{"Folder", "folder.jpg", false, false, "not a regular file"},
                      // Neither blocks: a FIFO is never opened, not even through a link.
                      OpenCase{"Fifo", "fifo.jpg", false, false, "not a regular file"},
                      OpenCase{"LinkToFifo", "to_fifo.jpg", true, false, "not a regular file"},
                      OpenCase{"Missing", "none.jpg", false, false, nullptr}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.label; });

TEST(OpenRegularFileTest, ErrorMayBeLeftOut) {
  TempDir dir;
  struct stat info {};
  EXPECT_FALSE(OpenRegularFile(DirHandle::Open(dir.path()), "none.jpg", false, info).valid());
}

}  // namespace
}  // namespace shrinkwell
