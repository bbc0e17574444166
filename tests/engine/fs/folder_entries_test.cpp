// A walk's reading of a folder: its entries on a descriptor of their own, the names every
// walk skips, each entry's type without following a link, and the paths it shows.
#include "fs/folder_entries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "fixture_images.h"

namespace shrinkwell {
namespace {

using testing::TempDir;

TEST(FolderEntriesTest, ListsEveryEntryAndLeavesTheFolderUsable) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "sub");
  testing::Touch(dir / "a.jpg");
  std::filesystem::create_symlink(dir.path() / "sub", dir.path() / "to_sub");
  std::filesystem::create_symlink(dir.path() / "none", dir.path() / "dangling");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const DirHandle folder = DirHandle::Open(dir.path());
  std::map<std::string, unsigned char> types;
  {
    DirStream entries = OpenEntries(folder);
    ASSERT_TRUE(entries);
    while (const dirent* entry = ::readdir(entries.get())) {
      if (IsDotOrDotDot(entry->d_name)) continue;
      types[entry->d_name] = EntryType(folder, *entry);
    }
  }
  const std::map<std::string, unsigned char> expected{{"sub", DT_DIR},       {"a.jpg", DT_REG},
                                                      {"to_sub", DT_LNK},    {"dangling", DT_LNK},
                                                      {"fifo", DT_FIFO}};
  EXPECT_EQ(types, expected);
  // The enumeration closed its own descriptor, not the folder's.
  struct stat info {};
  EXPECT_EQ(::fstatat(folder.fd(), "a.jpg", &info, 0), 0);
}

TEST(FolderEntriesTest, EntryTypeLooksUpWhatTheFileSystemLeftUnknown) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "sub");
  std::filesystem::create_symlink(dir.path() / "sub", dir.path() / "link");
  const DirHandle folder = DirHandle::Open(dir.path());
  dirent entry{};
  entry.d_type = DT_UNKNOWN;
  const auto type_of = [&](const char* name) {
    std::snprintf(entry.d_name, sizeof entry.d_name, "%s", name);
    return EntryType(folder, entry);
  };
  EXPECT_EQ(type_of("sub"), DT_DIR);
  EXPECT_EQ(type_of("link"), DT_LNK);  // not followed
  EXPECT_EQ(type_of("gone"), DT_UNKNOWN);
}

TEST(FolderEntriesTest, OpenEntriesOfNoFolderIsNull) {
  EXPECT_FALSE(OpenEntries(DirHandle()));
}

struct NameCase {
  const char* label;
  const char* name;
  bool skipped;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class IsDotOrDotDotTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(IsDotOrDotDotTest, SkipsOnlyTheFolderAndItsParent) {
  EXPECT_EQ(IsDotOrDotDot(GetParam().name), GetParam().skipped);
}

INSTANTIATE_TEST_SUITE_P(
    Names, IsDotOrDotDotTest,
    ::testing::Values(NameCase{"Dot", ".", true}, NameCase{"DotDot", "..", true},
                      NameCase{"ThreeDots", "...", false}, NameCase{"Hidden", ".hidden", false},
                      NameCase{"DotDotName", "..a", false}, NameCase{"Plain", "a.jpg", false}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.label; });

TEST(JoinPathTest, OneSlashBetween) {
  EXPECT_EQ(JoinPath("/p", "a.jpg"), "/p/a.jpg");
  EXPECT_EQ(JoinPath("/p/", "a.jpg"), "/p/a.jpg");
  EXPECT_EQ(JoinPath("/", "a.jpg"), "/a.jpg");
  EXPECT_EQ(JoinPath("rel", "a.jpg"), "rel/a.jpg");
}

}  // namespace
}  // namespace shrinkwell
