// A .trashinfo left without its file by a killed run of ours is cleaned up by the next one
// that uses the Trash; another program's, one a live trasher holds, and one with its file stay.
#include "fs/trash_orphans.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <filesystem>

#include "fixture_images.h"
#include "fs/atomic_write.h"
#include "fs/trash.h"
#include "trash_fixture.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestHome;

struct Planted {
  const char* entry;
  bool ours;      // its text carries our line
  bool has_file;  // files/ holds its file
  bool held;      // a live trasher holds its lock
  bool kept;
};

const Planted kPlanted[] = {
    {"killed.jpg", true, false, false, false},
    {"other-program.jpg", false, false, false, true},
    {"being-filled.jpg", true, false, true, true},
    {"whole.jpg", true, true, false, true},
};

std::string InfoText(const std::string& entry, bool ours) {
  return "[Trash Info]\nPath=/home/me/" + entry + "\nDeletionDate=2024-05-01T10:00:00\n" +
         (ours ? kOwnInfoLine : "");
}

TEST(TrashOrphans, OnlyOursThatNobodyHoldsAreCleanedByTheNextTrashing) {
  TempDir dir;
  TestHome home(dir.path());
  fs::create_directories(home.trash() / "files");
  fs::create_directories(home.trash() / "info");
  std::vector<UniqueFd> holders;
  for (const Planted& p : kPlanted) {
    const fs::path info = home.trash() / "info" / (std::string(p.entry) + ".trashinfo");
    const std::string text = InfoText(p.entry, p.ours);
    testing::WriteBytes(info, std::vector<std::uint8_t>(text.begin(), text.end()));
    if (p.has_file) testing::WriteBytes(home.trash() / "files" / p.entry, {1, 2, 3});
    if (p.held) {
      holders.emplace_back(::open(info.c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(::flock(holders.back().get(), LOCK_EX | LOCK_NB), 0);
    }
  }

  const fs::path photo = dir.path() / "p.jpg";
  testing::WriteBytes(photo, std::vector<std::uint8_t>(5000, 0x33));
  struct stat like {};
  ASSERT_EQ(::stat(photo.c_str(), &like), 0);
  TrashStep step(TrashPlaces{HomeTrashFolder(), nullptr});
  WrittenFiles written;
  const WriteResult result =
      WriteFileAtomically(DirHandle::Open(dir.path()), "p.jpg", std::vector<std::uint8_t>(100, 1),
                          like, true, written, &step);
  ASSERT_TRUE(result.ok) << result.error;

  for (const Planted& p : kPlanted) {
    EXPECT_EQ(fs::exists(home.trash() / "info" / (std::string(p.entry) + ".trashinfo")), p.kept)
        << p.entry;
  }
  // Our own entry carries the line that makes it ours, and still reads as the layout says.
  const fs::path own = home.trash() / "info" / "p.jpg.trashinfo";
  const auto bytes = testing::ReadBytes(own);
  EXPECT_TRUE(std::string(bytes.begin(), bytes.end()).ends_with(kOwnInfoLine));
  const testing::TrashInfo info = testing::ReadTrashInfo(own);
  EXPECT_TRUE(info.header);
  EXPECT_EQ(info.path, photo.string());
  EXPECT_TRUE(info.deleted.has_value());
}

}  // namespace
}  // namespace shrinkwell
