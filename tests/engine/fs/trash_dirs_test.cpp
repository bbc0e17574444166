// Which trash a photo goes to: the home trash by the environment, a volume's .Trash/$uid
// only when .Trash passes its checks, .Trash-$uid otherwise, the home trash when a volume has
// none; and a walk that never enters a trash while it trashes.
#include "fs/trash_dirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "fixture_images.h"
#include "fs/atomic_write.h"
#include "fs/trash.h"
#include "photo/photo_location.h"
#include "recording_report.h"
#include "run/shrink_run.h"
#include "trash_fixture.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestHome;

const std::string kUid = std::to_string(::geteuid());

bool SameFolder(int fd, const fs::path& path) {
  struct stat a {
  }, b{};
  return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

struct VolumeCase {
  const char* name;
  void (*prepare)(const fs::path& top);
  bool shared;  // $top/.Trash/$uid is expected, else $top/.Trash-$uid
};
void PrintTo(const VolumeCase& c, std::ostream* out) { *out << c.name; }

class VolumeTrash : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeTrash, UsesTheSharedTrashOnlyWhenItPassesItsChecks) {
  const VolumeCase c = GetParam();
  TempDir top;
  c.prepare(top.path());
  const auto trash = OpenVolumeTrash(top.path(), ::geteuid());
  ASSERT_TRUE(trash.has_value());
  const fs::path expected =
      c.shared ? top.path() / ".Trash" / kUid : top.path() / (".Trash-" + kUid);
  EXPECT_TRUE(SameFolder(trash->files.get(), expected / "files"));
  EXPECT_TRUE(SameFolder(trash->info.get(), expected / "info"));
  EXPECT_EQ(trash->top, top.path());
  struct stat made {};
  ASSERT_EQ(::stat(expected.c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0700u) << "nobody else may read a user's trash";
}

void MakeShared(const fs::path& top, fs::perms perms) {
  fs::create_directory(top / ".Trash");
  fs::permissions(top / ".Trash", perms);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeTrash,
    ::testing::Values(
        VolumeCase{"NoSharedTrash", [](const fs::path&) {}, false},
        VolumeCase{
            "SharedWithTheStickyBit",
            [](const fs::path& top) { MakeShared(top, fs::perms::all | fs::perms::sticky_bit); },
            true},
        VolumeCase{"SharedWithoutTheStickyBit",
                   [](const fs::path& top) { MakeShared(top, fs::perms::all); }, false},
        VolumeCase{"SharedIsASymbolicLink",
                   [](const fs::path& top) {
                     fs::create_directory(top / "elsewhere");
                     fs::permissions(top / "elsewhere", fs::perms::all | fs::perms::sticky_bit);
                     fs::create_directory_symlink("elsewhere", top / ".Trash");
                   },
                   false},
        VolumeCase{"SharedHoldsAStrangersFolder",
                   [](const fs::path& top) {
                     MakeShared(top, fs::perms::all | fs::perms::sticky_bit);
                     fs::create_directory(top / ".Trash" / kUid);
                     if (::chown((top / ".Trash" / kUid).c_str(), ::geteuid() + 1, -1) != 0) {
                       GTEST_SKIP() << "cannot give a folder away";
                     }
                   },
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// Overwrites `photo` as an overwrite run does, trashing the original with `places`.
WriteResult ReplaceTrashing(const fs::path& photo, TrashPlaces places) {
  const DirHandle dir = DirHandle::Open(photo.parent_path());
  struct stat like {};
  if (::stat(photo.c_str(), &like) != 0) return {};
  WrittenFiles written;
  TrashStep step(std::move(places));
  const std::vector<std::uint8_t> shrunk(100, 1);
  return WriteFileAtomically(dir, photo.filename(), shrunk, like, true, written, &step);
}

TEST(VolumeTrash, APhotoGoesToItsVolumeWithAPathRelativeToTheTop) {
  TempDir top;
  fs::create_directories(top.path() / "sub dir");
  const fs::path photo = top.path() / "sub dir" / "p.jpg";
  testing::WriteBytes(photo, {1, 2, 3});
  struct stat before {};
  ASSERT_EQ(::stat(photo.c_str(), &before), 0);
  // No home trash known: the volume's is the only one.
  const auto place = [&](const std::string&) { return top.path().string(); };
  ASSERT_TRUE(ReplaceTrashing(photo, TrashPlaces{"", place}).ok);

  const fs::path trash = top.path() / (".Trash-" + kUid);
  const auto entries = testing::TrashEntries(trash);
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_TRUE(entries[0].info.has_value());
  EXPECT_EQ(entries[0].info->raw_path, "sub%20dir/p.jpg");
  struct stat kept {};
  ASSERT_EQ(::stat((trash / "files" / entries[0].name).c_str(), &kept), 0);
  EXPECT_EQ(kept.st_ino, before.st_ino) << "a hard link on the photo's own volume";
}

TEST(VolumeTrash, AVolumeWithoutATrashSendsThePhotoHome) {
  TempDir top;
  const std::string shm_pattern = "/dev/shm/shrinkwell-home-XXXXXX";
  std::string shm = shm_pattern;
  struct stat a {
  }, b{};
  if (::stat("/dev/shm", &a) != 0 || ::stat(top.path().c_str(), &b) != 0 || a.st_dev == b.st_dev ||
      ::mkdtemp(shm.data()) == nullptr) {
    GTEST_SKIP() << "no second volume";
  }
  {
    TestHome home(shm);
    testing::WriteBytes(top / (".Trash-" + kUid), {'f'});  // a file: no trash can be made
    const fs::path photo = top.path() / "p.jpg";
    testing::WriteBytes(photo, {4, 5, 6});
    const auto place = [&](const std::string&) { return top.path().string(); };
    ASSERT_TRUE(ReplaceTrashing(photo, TrashPlaces{HomeTrashFolder(), place}).ok);
    const auto entries = testing::TrashEntries(home.trash());
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_TRUE(entries[0].info.has_value());
    EXPECT_EQ(entries[0].info->path, photo.string()) << "absolute in the home trash";
    EXPECT_EQ(testing::ReadBytes(home.trash() / "files" / entries[0].name),
              (std::vector<std::uint8_t>{4, 5, 6}));
  }
  fs::remove_all(shm);
}

TEST(VolumeTop, IsTheHighestFolderOnTheSameDevice) {
  TempDir dir;
  const fs::path canonical = fs::canonical(dir.path());
  const std::string top = FindVolumeTop(canonical);
  ASSERT_FALSE(top.empty());
  EXPECT_EQ(canonical.string().rfind(top, 0), 0u);
  struct stat folder {
  }, at_top{}, above{};
  ASSERT_EQ(::stat(canonical.c_str(), &folder), 0);
  ASSERT_EQ(::stat(top.c_str(), &at_top), 0);
  EXPECT_EQ(at_top.st_dev, folder.st_dev);
  if (top != "/") {
    ASSERT_EQ(::stat(fs::path(top).parent_path().c_str(), &above), 0);
    EXPECT_NE(above.st_dev, folder.st_dev);
  }
  EXPECT_EQ(FindVolumeTop("/"), "/");
  EXPECT_EQ(FindVolumeTop(canonical / "missing"), "");
}

struct HomeCase {
  const char* name;
  const char* data_home;  // nullptr: unset
  const char* expected;   // below the test's HOME
};
void PrintTo(const HomeCase& c, std::ostream* out) { *out << c.name; }

class HomeTrash : public ::testing::TestWithParam<HomeCase> {};

TEST_P(HomeTrash, FollowsTheDataHome) {
  const HomeCase c = GetParam();
  TempDir dir;
  TestHome home(dir.path());
  if (c.data_home == nullptr) {
    ::unsetenv("XDG_DATA_HOME");
  } else {
    ::setenv("XDG_DATA_HOME", c.data_home, 1);
  }
  const std::string expected =
      c.expected[0] == '/' ? c.expected : dir / ("home/" + std::string(c.expected));
  EXPECT_EQ(HomeTrashFolder(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HomeTrash,
                         ::testing::Values(HomeCase{"Set", "/data/me", "/data/me/Trash"},
                                           HomeCase{"Unset", nullptr, ".local/share/Trash"},
                                           HomeCase{"Empty", "", ".local/share/Trash"},
                                           HomeCase{"Relative", "data", ".local/share/Trash"}),
                         [](const auto& info) { return std::string(info.param.name); });

// No run walks into a trash, where it would shrink trashed originals (which a restore then
// brings back small) and trash them again, whether or not it trashes; each trash it meets is
// named once.
TEST(TrashWalk, TrashFoldersAreAlwaysLeftOutAndNamed) {
  TempDir dir;
  TestHome home(dir.path());  // the home trash is dir/data/Trash, inside the walked tree
  for (const char* folder :
       {"", ".Trash-0/files", ".Trash/0/files", "data/Trash/files", "Trash", ".Trash-x"}) {
    fs::create_directories(dir.path() / folder);
    testing::WriteBytes(dir.path() / folder / "p.jpg", {0});
  }
  for (const bool trash : {true, false}) {
    ShrinkSettings settings;
    settings.m_strFolder = dir.path();
    settings.m_bRecursive = 1;
    settings.m_bOverwrite = 1;
    settings.m_bTrash = trash;
    std::mutex mutex;
    std::vector<std::string> seen;
    testing::RecordingReport report;
    ShrinkRun run(settings, report, 1, [&](const PhotoLocation& photo) {
      std::lock_guard lock(mutex);
      seen.push_back(fs::relative(photo.path, dir.path()));
      return PhotoOutcome{PhotoStatus::kPassed, photo.path};
    });
    run.WalkFolder(dir.path());
    std::sort(seen.begin(), seen.end());
    const std::vector<std::string> outside = {".Trash-x/p.jpg", "Trash/p.jpg", "p.jpg"};
    EXPECT_EQ(seen, outside) << (trash ? "trashing" : "not trashing");
    std::vector<std::pair<std::string, PassedOver>> named;
    for (const char* trash_folder : {".Trash", ".Trash-0", "data/Trash"}) {
      named.emplace_back(dir / trash_folder, PassedOver::kTrash);
    }
    auto passed_over = report.passed_over();
    std::sort(passed_over.begin(), passed_over.end());
    EXPECT_EQ(passed_over, named);
    ASSERT_FALSE(report.found().empty());
    EXPECT_EQ(report.found().back().found, static_cast<long>(seen.size())) << "the count agrees";
  }
}

}  // namespace
}  // namespace shrinkwell
