// Where a photo is: its folder held open and its name there, from a path the user gave, or
// beneath the run's folder with no symbolic link on the way.
#include "photo/photo_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "fixture_images.h"

namespace shrinkwell {
namespace {

using testing::TempDir;

bool Holds(const PhotoLocation& photo) {
  struct stat info {};
  return photo.dir->valid() && ::fstatat(photo.dir->fd(), photo.name.c_str(), &info, 0) == 0;
}

TEST(LocatePhotoTest, OpensTheFolderOfTheUsersPath) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "real");
  testing::Touch(dir / "real/a.jpg");
  std::filesystem::create_directory_symlink(dir.path() / "real", dir.path() / "link");
  const PhotoLocation photo = LocatePhoto(dir / "real/a.jpg");
  EXPECT_EQ(photo.name, "a.jpg");
  EXPECT_EQ(photo.path, dir / "real/a.jpg");
  EXPECT_FALSE(photo.follow_link);
  EXPECT_TRUE(Holds(photo));
  EXPECT_TRUE(Holds(LocatePhoto(dir / "link/a.jpg")));  // the user's own path: links followed
  const PhotoLocation missing = LocatePhoto(dir / "none/a.jpg");
  EXPECT_FALSE(missing.dir->valid());
  EXPECT_EQ(missing.name, "a.jpg");
  EXPECT_EQ(LocatePhoto("/etc").name, "etc");
  EXPECT_TRUE(LocatePhoto("/etc").dir->valid());  // the folder of "/etc" is "/"
}

struct BeneathCase {
  const char* name;
  const char* path;  // under the root's path
  bool opens;
};

void PrintTo(const BeneathCase& c, std::ostream* os) { *os << c.name; }

class LocateBeneathTest : public ::testing::TestWithParam<BeneathCase> {};

TEST_P(LocateBeneathTest, OnlyBeneathTheRootAndWithoutLinks) {
  TempDir dir;
  const std::string root = dir / "root";
  std::filesystem::create_directories(root + "/sub/deeper");
  testing::Touch(root + "/a.jpg");
  testing::Touch(root + "/sub/deeper/b.jpg");
  std::filesystem::create_directory_symlink(root + "/sub", root + "/link");
  testing::Touch(dir / "outside.jpg");
  const DirHandle opened = DirHandle::Open(root);
  const std::string path = std::string(GetParam().path).starts_with("/")
                               ? dir.path().string() + GetParam().path
                               : root + "/" + GetParam().path;
  errno = 0;
  const PhotoLocation photo = LocateBeneath(opened, root, path);
  EXPECT_EQ(photo.path, path);
  EXPECT_EQ(photo.dir->valid(), GetParam().opens) << path;
  if (GetParam().opens) EXPECT_TRUE(Holds(photo));
  if (!GetParam().opens) EXPECT_NE(errno, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LocateBeneathTest,
    ::testing::Values(BeneathCase{"InTheRoot", "a.jpg", true},
                      BeneathCase{"Deeper", "sub/deeper/b.jpg", true},
                      BeneathCase{"ThroughALink", "link/deeper/b.jpg", false},
                      BeneathCase{"Outside", "/outside.jpg", false},
                      // A sibling whose name begins like the root's is not beneath it.
                      BeneathCase{"SiblingWithTheRootsName", "/rootless/a.jpg", false},
                      BeneathCase{"UpAndOut", "sub/../../outside.jpg", false}),
    [](const ::testing::TestParamInfo<BeneathCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shrinkwell
