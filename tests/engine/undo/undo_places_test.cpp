// The folders an undo works in: each file's folder opened beneath its root with no symbolic
// link on the way, and each Trash with its files/ and info/.
#include "undo/undo_places.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "fixture_images.h"

namespace shrinkwell {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

struct PlaceCase {
  const char* name;
  const char* path;  // under the test's folder
  const char* error_holds;  // null: placed
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlaceOfTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceOfTest, OnlyBeneathTheRootWithoutLinks) {
  TempDir dir;
  fs::create_directories(dir.path() / "root/a/b");
  testing::Touch(dir / "root/a/b/out.jpg");
  fs::create_directory_symlink(dir.path() / "root/a", dir.path() / "root/link");
  UndoPlaces places;
  std::string error;
  const FilePlace place = places.PlaceOf(dir / "root", dir / GetParam().path, error);
  if (GetParam().error_holds == nullptr) {
    ASSERT_TRUE(place.folder && place.folder->valid()) << error;
    EXPECT_EQ(place.name, "out.jpg");
    struct stat info {};
    EXPECT_EQ(::fstatat(place.folder->fd(), place.name.c_str(), &info, 0), 0);
  } else {
    EXPECT_FALSE(place.folder && place.folder->valid());
    EXPECT_NE(error.find(GetParam().error_holds), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PlaceOfTest,
    ::testing::Values(PlaceCase{"Beneath", "root/a/b/out.jpg", nullptr},
                      PlaceCase{"ThroughALink", "root/link/b/out.jpg", "through a link"},
                      PlaceCase{"Outside", "elsewhere/out.jpg", ""},
                      PlaceCase{"MissingFolder", "root/a/none/out.jpg", ""}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

TEST(TrashAtTest, OpensFilesAndInfoOnceAndRefusesWhatIsNoTrash) {
  TempDir dir;
  fs::create_directories(dir.path() / "Trash/files");
  fs::create_directories(dir.path() / "Trash/info");
  UndoPlaces places;
  std::string error;
  const OpenTrash* trash = places.TrashAt(dir / "Trash", error);
  ASSERT_NE(trash, nullptr) << error;
  EXPECT_TRUE(trash->files.valid());
  EXPECT_TRUE(trash->info.valid());
  EXPECT_EQ(places.TrashAt(dir / "Trash", error), trash);  // opened once and kept
  EXPECT_EQ(places.TrashAt(dir / "none", error), nullptr);
  EXPECT_FALSE(error.empty());
  // files/ as a link: never followed.
  fs::create_directories(dir.path() / "Other/info");
  fs::create_directory_symlink(dir.path() / "Trash/files", dir.path() / "Other/files");
  error.clear();
  EXPECT_EQ(places.TrashAt(dir / "Other", error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace shrinkwell
