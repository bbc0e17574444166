// The Trash step of an overwrite: the original reaches the Trash whole, with a .trashinfo
// that names it, before the shrunk file takes its name; every failure leaves the photo as it
// was and nothing in the Trash.
#include "fs/trash.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "fixture_images.h"
#include "fs/atomic_write.h"
#include "fs/trash_dirs.h"
#include "photo/shrink_photo.h"
#include "trash_fixture.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestHome;

const std::vector<std::uint8_t> kShrunk(3000, 0x5A);

std::vector<std::uint8_t> Original(std::size_t size, unsigned seed) {
  std::vector<std::uint8_t> bytes(size);
  std::mt19937 random(seed);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Overwrites `photo` with kShrunk the way an overwrite run does, trashing the original.
WriteResult ReplaceTrashing(const fs::path& photo, TrashStep& step) {
  const DirHandle dir = DirHandle::Open(photo.parent_path());
  struct stat like {};
  if (::stat(photo.c_str(), &like) != 0) return {};
  WrittenFiles written;
  return WriteFileAtomically(dir, photo.filename(), kShrunk, like, true, written, &step);
}

TrashPlaces HomeOnly(TrashCopy copy = TrashCopy::kWhenNeeded) {
  return TrashPlaces{HomeTrashFolder(), nullptr, copy};
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::is_directory(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A folder on another device than the temporary folder, when the machine has one.
struct OtherVolume {
  fs::path path;
  OtherVolume() {
    std::string pattern = "/dev/shm/shrinkwell-trash-XXXXXX";
    struct stat shm {
    }, tmp{};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(fs::temp_directory_path().c_str(), &tmp) != 0 ||
        shm.st_dev == tmp.st_dev || ::mkdtemp(pattern.data()) == nullptr) {
      return;
    }
    path = pattern;
  }
  ~OtherVolume() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

struct TransferCase {
  const char* name;
  TrashCopy copy;
  bool home_elsewhere;  // the home trash on another volume than the photo
};

void PrintTo(const TransferCase& c, std::ostream* out) { *out << c.name; }

class TrashTransfer : public ::testing::TestWithParam<TransferCase> {};

TEST_P(TrashTransfer, TheOriginalIsInTheTrashWholeWithItsInfo) {
  const TransferCase c = GetParam();
  TempDir dir;
  OtherVolume other;
  if (c.home_elsewhere && other.path.empty()) GTEST_SKIP() << "no second volume";
  TestHome home(c.home_elsewhere ? other.path : dir.path());
  fs::create_directories(dir.path() / "a b");
  const fs::path photo = dir.path() / "a b" / "IMG 1%ü.jpg";
  const auto original = Original(200000, 1);
  testing::WriteBytes(photo, original);
  const struct timespec times[2] = {{1400000000, 5}, {1500000000, 7}};
  ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), times, 0), 0);
  ASSERT_EQ(::chmod(photo.c_str(), 0640), 0);
  struct stat before {};
  ASSERT_EQ(::stat(photo.c_str(), &before), 0);

  TrashStep step(HomeOnly(c.copy));
  const std::time_t started = std::time(nullptr);
  const WriteResult result = ReplaceTrashing(photo, step);
  const std::time_t ended = std::time(nullptr);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(testing::ReadBytes(photo), kShrunk);

  const auto entries = testing::TrashEntries(home.trash());
  ASSERT_EQ(entries.size(), 1u);
  const fs::path trashed = home.trash() / "files" / entries[0].name;
  EXPECT_EQ(entries[0].name, "IMG 1%ü.jpg");
  EXPECT_EQ(testing::ReadBytes(trashed), original);
  ASSERT_TRUE(entries[0].info.has_value());
  EXPECT_TRUE(entries[0].info->header);
  EXPECT_EQ(entries[0].info->path, photo.string());
  EXPECT_NE(entries[0].info->raw_path.find("/a%20b/IMG%201%25%C3%BC.jpg"), std::string::npos)
      << entries[0].info->raw_path;
  ASSERT_TRUE(entries[0].info->deleted.has_value());
  EXPECT_GE(*entries[0].info->deleted, started - 1);
  EXPECT_LE(*entries[0].info->deleted, ended + 1);
  EXPECT_TRUE(testing::OrphanInfos(home.trash()).empty());

  struct stat kept {};
  ASSERT_EQ(::stat(trashed.c_str(), &kept), 0);
  EXPECT_EQ(kept.st_ino == before.st_ino, c.copy == TrashCopy::kWhenNeeded && !c.home_elsewhere);
  EXPECT_EQ(kept.st_mode, before.st_mode);
  EXPECT_EQ(kept.st_mtim.tv_sec, 1500000000);
  EXPECT_EQ(kept.st_mtim.tv_nsec, 7);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrashTransfer,
                         ::testing::Values(TransferCase{"HardLink", TrashCopy::kWhenNeeded, false},
                                           TransferCase{"ForcedCopy", TrashCopy::kAlways, false},
                                           TransferCase{"OtherVolume", TrashCopy::kWhenNeeded,
                                                        true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrashStep, PhotosOfOneNameGetTheirOwnEntries) {
  TempDir dir;
  TestHome home(dir.path());
  // A file left in files/ without its .trashinfo keeps its name too.
  fs::create_directories(home.trash() / "files");
  testing::WriteBytes(home.trash() / "files" / "IMG.2.jpg", {'o'});
  std::map<std::string, std::vector<std::uint8_t>> originals;
  for (const std::string folder : {"a", "b", "c"}) {
    fs::create_directories(dir.path() / folder);
    const fs::path photo = dir.path() / folder / "IMG.jpg";
    originals[photo] = Original(5000, folder[0]);
    testing::WriteBytes(photo, originals[photo]);
    TrashStep step(HomeOnly());
    ASSERT_TRUE(ReplaceTrashing(photo, step).ok);
  }
  std::map<std::string, std::string> names;  // original path -> name in files/
  for (const auto& entry : testing::TrashEntries(home.trash())) {
    if (entry.name == "IMG.2.jpg") {
      EXPECT_EQ(testing::ReadBytes(home.trash() / "files" / entry.name), std::vector<uint8_t>{'o'});
      EXPECT_FALSE(entry.info.has_value());
      continue;
    }
    ASSERT_TRUE(entry.info.has_value()) << entry.name;
    EXPECT_EQ(testing::ReadBytes(home.trash() / "files" / entry.name), originals[entry.info->path]);
    names[entry.info->path] = entry.name;
  }
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(names[dir / "a/IMG.jpg"], "IMG.jpg");
  EXPECT_EQ(names[dir / "b/IMG.jpg"], "IMG.3.jpg");
  EXPECT_EQ(names[dir / "c/IMG.jpg"], "IMG.4.jpg");
  EXPECT_TRUE(testing::OrphanInfos(home.trash()).empty());
}

TEST(TrashStep, ALongNameIsCutAtAWholeCharacter) {
  TempDir dir;
  TestHome home(dir.path());
  std::string name;
  for (int i = 0; i < 124; ++i) name += "é";
  name += ".jpg";  // 252 bytes: with ".trashinfo" too long for a file name
  testing::WriteBytes(dir / name, Original(100, 2));
  TrashStep step(HomeOnly());
  ASSERT_TRUE(ReplaceTrashing(dir / name, step).ok);
  const auto entries = testing::TrashEntries(home.trash());
  ASSERT_EQ(entries.size(), 1u);
  const std::string& kept = entries[0].name;
  EXPECT_LE(kept.size() + 10, 255u);
  EXPECT_TRUE(kept.ends_with("é.jpg")) << kept;
  EXPECT_EQ(name.compare(0, kept.size() - 4, kept, 0, kept.size() - 4), 0);
  ASSERT_TRUE(entries[0].info.has_value());
  EXPECT_EQ(entries[0].info->path, dir / name);
}

TEST(TrashStep, UndoLeavesNothingInTheTrash) {
  TempDir dir;
  TestHome home(dir.path());
  const auto original = Original(4000, 3);
  testing::WriteBytes(dir / "p.jpg", original);
  for (const TrashCopy copy : {TrashCopy::kWhenNeeded, TrashCopy::kAlways}) {
    const DirHandle folder = DirHandle::Open(dir.path());
    struct stat like {};
    ASSERT_EQ(::stat((dir / "p.jpg").c_str(), &like), 0);
    TrashStep step(HomeOnly(copy));
    std::string error;
    ASSERT_TRUE(step.Run(folder, "p.jpg", like, error)) << error;
    EXPECT_EQ(testing::TrashEntries(home.trash()).size(), 1u);
    step.Undo();
    EXPECT_TRUE(Names(home.trash() / "files").empty());
    EXPECT_TRUE(Names(home.trash() / "info").empty());
    EXPECT_EQ(testing::ReadBytes(dir / "p.jpg"), original);
  }
}

// Each way to fail leaves the photo as it was, no temporary file beside it and nothing in
// the Trash.
struct FailureCase {
  const char* name;
  void (*prepare)(const fs::path& photo, const fs::path& trash);
  TrashCopy copy;
  bool small_file_limit;  // writes beyond the shrunk file's size fail (a full disk)
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class TrashFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TrashFailure, LeavesThePhotoAndNoResidue) {
  const FailureCase c = GetParam();
  TempDir dir;
  TestHome home(dir.path());
  fs::create_directories(dir.path() / "photos");
  const fs::path photo = dir.path() / "photos" / "p.jpg";
  const auto original = Original(100000, 4);
  testing::WriteBytes(photo, original);
  c.prepare(photo, home.trash());
  const auto trash_before = testing::TrashEntries(home.trash()).size();

  const pid_t pid = ::fork();
  if (pid == 0) {
    if (c.small_file_limit) {
      std::signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit = {kShrunk.size() + 4096, kShrunk.size() + 4096};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    TrashStep step(HomeOnly(c.copy));
    ::_exit(ReplaceTrashing(photo, step).ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(testing::ReadBytes(photo), original);
  EXPECT_EQ(Names(photo.parent_path()), std::vector<std::string>{"p.jpg"});
  EXPECT_EQ(testing::TrashEntries(home.trash()).size(), trash_before);
  EXPECT_TRUE(testing::OrphanInfos(home.trash()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrashFailure,
    ::testing::Values(FailureCase{"FilesIsNotAFolder",
                                  [](const fs::path&, const fs::path& trash) {
                                    fs::create_directories(trash);
                                    testing::WriteBytes(trash / "files", {'x'});
                                  },
                                  TrashCopy::kWhenNeeded, false},
                      FailureCase{"FilesIsALink",
                                  [](const fs::path& photo, const fs::path& trash) {
                                    fs::create_directories(trash / "info");
                                    fs::create_directory_symlink(photo.parent_path(),
                                                                 trash / "files");
                                  },
                                  TrashCopy::kWhenNeeded, false},
                      FailureCase{"PhotoIsALink",
                                  [](const fs::path& photo, const fs::path&) {
                                    fs::rename(photo,
                                               photo.parent_path().parent_path() / "real.jpg");
                                    fs::create_symlink("../real.jpg", photo);
                                  },
                                  TrashCopy::kWhenNeeded, false},
                      FailureCase{"DiskFullWhileCopying", [](const fs::path&, const fs::path&) {},
                                  TrashCopy::kAlways, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole photo step: with the Trash chosen the original lands there, without it nothing
// does; the shrunk photo takes the name either way.
TEST(TrashStep, ShrinkPhotoTrashesTheOriginalOnlyWhenAsked) {
  for (const bool trash : {true, false}) {
    TempDir dir;
    TestHome home(dir.path());
    const fs::path photo = dir.path() / "p.jpg";
    const auto original = testing::JpegBytes(testing::MakePattern(1200, 900));
    testing::WriteBytes(photo, original);
    ShrinkSettings settings;
    settings.m_fScale = 0.5f;
    settings.m_nSideThreshold = 1000;
    settings.m_bOverwrite = 1;
    settings.m_bTrash = trash;
    WrittenFiles written;
    const PhotoOutcome outcome = ShrinkPhoto(LocatePhoto(photo), settings, written);
    ASSERT_EQ(outcome.status, PhotoStatus::kDone) << outcome.detail;
    EXPECT_EQ(testing::DecodeFile(photo).width, 600);
    const auto entries = testing::TrashEntries(home.trash());
    ASSERT_EQ(entries.size(), trash ? 1u : 0u);
    if (!trash) continue;
    EXPECT_EQ(testing::ReadBytes(home.trash() / "files" / entries[0].name), original);
    ASSERT_TRUE(entries[0].info.has_value());
    EXPECT_EQ(entries[0].info->path, photo.string());
  }
}

// kill -9 while originals are copied into the Trash, again and again: whatever is in files/
// is a whole original with its .trashinfo, and the photo is always somewhere whole.
TEST(TrashStep, AKilledCopyNeverLeavesHalfAPhotoInTheTrash) {
  TempDir dir;
  TestHome home(dir.path());
  const auto original = Original(8 << 20, 5);
  const fs::path photo = dir.path() / "big.jpg";
  testing::WriteBytes(photo, original);
  std::mt19937 random(777);
  for (int round = 0; round < 12; ++round) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const DirHandle folder = DirHandle::Open(dir.path());
      struct stat like {};
      if (::stat(photo.c_str(), &like) != 0) ::_exit(1);
      for (;;) {  // trash and take back until killed, so that the Trash does not fill up
        TrashStep step(HomeOnly(TrashCopy::kAlways));
        std::string error;
        if (!step.Run(folder, "big.jpg", like, error)) ::_exit(1);
        step.Undo();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  EXPECT_EQ(testing::ReadBytes(photo), original);
  const auto entries = testing::TrashEntries(home.trash());
  for (const auto& entry : entries) {
    ASSERT_TRUE(entry.info.has_value()) << entry.name;
    EXPECT_EQ(entry.info->path, photo.string());
    EXPECT_TRUE(testing::ReadBytes(home.trash() / "files" / entry.name) == original) << entry.name;
  }
  RecordProperty("whole_copies_in_the_trash", static_cast<int>(entries.size()));
  RecordProperty("claims_without_a_file",
                 static_cast<int>(testing::OrphanInfos(home.trash()).size()));
}

}  // namespace
}  // namespace shrinkwell
