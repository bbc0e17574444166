// The folder's boundary against whoever else can write into it: no symbolic link, FIFO,
// file in the way or swap while a photo waits leads a run to read or write anything outside
// the folder, whatever the mode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "fixture_images.h"
#include "fs/beneath.h"
#include "fs/written_files.h"
#include "photo/shrink_photo.h"
#include "recording_report.h"
#include "run/shrink_run.h"
#include "trash_fixture.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using testing::RecordingReport;
using testing::TempDir;

std::vector<std::uint8_t> Jpeg() { return testing::JpegBytes(testing::MakePattern(1200, 900)); }

// Every file under `root` with its size and a hash of its bytes, links as the text they hold.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = fs::relative(it->path(), root).string();
    if (it->is_symlink()) {
      files[name] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      const auto bytes = testing::ReadBytes(it->path());
      files[name] = std::to_string(bytes.size()) + " bytes, hash " +
                    std::to_string(std::hash<std::string>()(std::string(bytes.begin(), bytes.end())));
    }
  }
  return files;
}

struct WalkSeen {
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, PassedOver>> passed_over;
};

WalkSeen WalkWithRealStep(const ShrinkSettings& settings) {
  RecordingReport report;
  WrittenFiles written;
  ShrinkRun run(settings, report, 2, [&](const PhotoLocation& photo) {
    return ShrinkPhoto(photo, settings, written);
  });
  run.WalkFolder(settings.m_strFolder);
  auto passed_over = report.passed_over();
  std::sort(passed_over.begin(), passed_over.end());
  return {report.lines(), passed_over};
}

struct ModeCase {
  const char* name;
  bool overwrite;
  bool trash;
  bool output_folder;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class LinksPlanted : public ::testing::TestWithParam<ModeCase> {};

// The attacker's links: to a folder of the victim's, to one of the victim's photos, to the
// Trash's files/ (whose originals a restore would bring back small), and to a device named
// like a photo. None is followed; each is named once; nothing outside changes.
TEST_P(LinksPlanted, NoneLeadsTheRunOutside) {
  const ModeCase c = GetParam();
  TempDir dir;
  testing::TestHome home(dir.path() / "home");
  const fs::path pictures = dir.path() / "victim" / "Pictures";
  const fs::path shared = dir.path() / "shared";
  fs::create_directories(pictures / "album");
  fs::create_directories(home.trash() / "files");
  fs::create_directories(home.trash() / "info");
  fs::create_directories(shared);
  testing::WriteBytes(pictures / "a.jpg", Jpeg());
  testing::WriteBytes(pictures / "album" / "b.jpg", Jpeg());
  testing::WriteBytes(home.trash() / "files" / "t.jpg", Jpeg());
  testing::WriteBytes(shared / "own.jpg", Jpeg());
  fs::create_directory_symlink(pictures, shared / "Pics");
  fs::create_symlink(pictures / "a.jpg", shared / "one.jpg");
  fs::create_directory_symlink(home.trash() / "files", shared / "restore-me");
  fs::create_symlink("/dev/zero", shared / "z.jpg");
  fs::create_symlink("nowhere.jpg", shared / "dangling.jpg");
  fs::create_symlink(pictures / "a.jpg", shared / "notes.txt");  // named like no photo
  const auto outside = Snapshot(dir.path() / "victim");

  ShrinkSettings settings;
  settings.m_strFolder = shared.string();
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 1000;
  settings.m_bRecursive = 1;
  settings.m_bOverwrite = c.overwrite ? 1 : 0;
  settings.m_bTrash = c.trash;
  if (c.output_folder) settings.m_strOutputFolder = (dir.path() / "out").string();
  const WalkSeen run = WalkWithRealStep(settings);

  EXPECT_EQ(Snapshot(dir.path() / "victim"), outside);
  // The Trash holds what it held, and the shared photo's original when it was trashed.
  std::vector<std::string> trashed;
  for (const auto& entry : fs::directory_iterator(home.trash() / "files")) {
    trashed.push_back(entry.path().filename());
  }
  std::sort(trashed.begin(), trashed.end());
  const std::vector<std::string> expected_trash =
      c.trash ? std::vector<std::string>{"own.jpg", "t.jpg"} : std::vector<std::string>{"t.jpg"};
  EXPECT_EQ(trashed, expected_trash);
  EXPECT_EQ(testing::ReadBytes(home.trash() / "files" / "t.jpg"), Jpeg());
  std::vector<std::pair<std::string, PassedOver>> expected;
  for (const char* name : {"Pics", "dangling.jpg", "one.jpg", "restore-me", "z.jpg"}) {
    expected.emplace_back((shared / name).string(), PassedOver::kLink);
  }
  EXPECT_EQ(run.passed_over, expected);
  // Only the shared folder's own photo was handed on, and shrunk.
  ASSERT_EQ(run.lines.size(), 2u) << run.lines.back();
  EXPECT_TRUE(run.lines[1].starts_with("[DONE] " + (shared / "own.jpg").string())) << run.lines[1];
}

INSTANTIATE_TEST_SUITE_P(Modes, LinksPlanted,
                         ::testing::Values(ModeCase{"Beside", false, false, false},
                                           ModeCase{"Overwrite", true, false, false},
                                           ModeCase{"OverwriteTrash", true, true, false},
                                           ModeCase{"OutputFolder", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Asked to follow links, a run follows them out of the folder, but never into a Trash.
TEST(FollowLinks, FollowsAnywhereButIntoATrash) {
  TempDir dir;
  testing::TestHome home(dir.path() / "victim");
  const fs::path shared = dir.path() / "shared";
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_directories(home.trash() / "files" / "sub");
  fs::create_directories(shared);
  testing::WriteBytes(dir.path() / "elsewhere" / "e.jpg", Jpeg());
  testing::WriteBytes(home.trash() / "files" / "sub" / "t.jpg", Jpeg());
  fs::create_directory_symlink(dir.path() / "elsewhere", shared / "linked");
  fs::create_directory_symlink(home.trash() / "files" / "sub", shared / "trashed");
  const auto trash = Snapshot(home.trash());

  ShrinkSettings settings;
  settings.m_strFolder = shared.string();
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 1000;
  settings.m_bRecursive = 1;
  settings.m_bFollowLinks = true;
  const WalkSeen run = WalkWithRealStep(settings);

  EXPECT_EQ(run.passed_over, (std::vector<std::pair<std::string, PassedOver>>{
                                 {(shared / "trashed").string(), PassedOver::kLinkIntoTrash}}));
  EXPECT_TRUE(fs::exists(dir.path() / "elsewhere" / "e.jpg.small.jpg"));
  EXPECT_EQ(Snapshot(home.trash()), trash);
}

// A FIFO named like a photo is never opened: a writer blocked on it stays blocked (opening
// it for reading would let the writer through, into a pipe closed under it).
TEST(NotARegularFile, AFifoIsNeverOpened) {
  TempDir dir;
  const fs::path fifo = dir.path() / "fifo.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const int fd = ::open(fifo.c_str(), O_WRONLY);  // blocks until a reader opens it
    _exit(fd >= 0 ? 3 : 4);
  }
  ShrinkSettings settings;
  settings.m_strFolder = dir.path().string();
  const WalkSeen run = WalkWithRealStep(settings);
  ::usleep(100 * 1000);  // time for a writer that was let through to end
  int status = 0;
  EXPECT_EQ(::waitpid(writer, &status, WNOHANG), 0) << "the writer was let through";
  ::kill(writer, SIGKILL);
  ::waitpid(writer, &status, 0);
  ASSERT_EQ(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[1], "[ERROR] " + (dir / "fifo.jpg") + " Can not Read!");
}

// Beside the photo, what is at the output's name is replaced only when this program wrote
// it: a file of the user's stays, and a link there never leads the write elsewhere; a dry
// run says the same.
TEST(BesideThePhoto, AFileThisProgramDidNotWriteIsNeverReplaced) {
  for (const bool dry_run : {false, true}) {
    TempDir dir;
    fs::create_directories(dir.path() / "outside");
    testing::WriteBytes(dir.path() / "IMG.jpg", Jpeg());
    testing::WriteBytes(dir.path() / "LNK.jpg", Jpeg());
    testing::WriteBytes(dir.path() / "IMG.jpg.small.jpg", {'m', 'i', 'n', 'e'});
    testing::WriteBytes(dir.path() / "outside" / "bashrc", {'r', 'c'});
    fs::create_symlink(dir.path() / "outside" / "bashrc", dir.path() / "LNK.jpg.small.jpg");
    ShrinkSettings settings;
    settings.m_strFolder = dir.path().string();
    settings.m_fScale = 0.5f;
    settings.m_nSideThreshold = 1000;
    settings.m_bDryRun = dry_run;
    WrittenFiles written;
    for (const char* name : {"IMG.jpg", "LNK.jpg"}) {
      const PhotoOutcome outcome = ShrinkPhoto(LocatePhoto(dir / name), settings, written);
      EXPECT_EQ(outcome.status, PhotoStatus::kSaveFailed) << name;
      EXPECT_EQ(outcome.detail, "a file this program did not write is in the way") << name;
    }
    EXPECT_EQ(testing::ReadBytes(dir.path() / "IMG.jpg.small.jpg"),
              (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "LNK.jpg.small.jpg"));
    EXPECT_EQ(testing::ReadBytes(dir.path() / "outside" / "bashrc"),
              (std::vector<std::uint8_t>{'r', 'c'}));
  }
}

// A photo that waits (in a watch's queue, by its path) while its folder is swapped for a link
// to a folder outside: the link leads nowhere, the photo outside stays as it was.
TEST(WaitingWork, AFolderSwappedForALinkWhileItsPhotoWaitsLeadsNowhere) {
  TempDir dir;
  const fs::path root = dir.path() / "shared";
  const fs::path album = dir.path() / "victim" / "album";
  fs::create_directories(root / "album");
  fs::create_directories(album);
  testing::WriteBytes(root / "album" / "p.jpg", Jpeg());
  testing::WriteBytes(album / "p.jpg", Jpeg());
  const auto outside = Snapshot(dir.path() / "victim");

  ShrinkSettings settings;
  settings.m_strFolder = root.string();
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 1000;
  settings.m_bRecursive = 1;
  settings.m_bOverwrite = 1;
  RecordingReport report;
  WrittenFiles written;
  ShrinkRun run(settings, report, 1, [&](const PhotoLocation& photo) {
    return ShrinkPhoto(photo, settings, written);
  });
  // The arrival was queued as a path; the swap comes before the run takes it.
  fs::rename(root / "album", root / "moved");
  fs::create_directory_symlink(album, root / "album");
  run.HandArrival((root / "album" / "p.jpg").string());
  run.WaitForPhotos();

  EXPECT_EQ(Snapshot(dir.path() / "victim"), outside);
  EXPECT_TRUE(report.lines().empty());
  EXPECT_EQ(report.passed_over(), (std::vector<std::pair<std::string, PassedOver>>{
                                      {(root / "album" / "p.jpg").string(), PassedOver::kLink}}));
}

// A photo swapped for a link after the walk met it, before its step opens it.
TEST(WaitingWork, APhotoSwappedForALinkBeforeItIsOpenedIsNotRead) {
  TempDir dir;
  fs::create_directories(dir.path() / "outside");
  testing::WriteBytes(dir.path() / "outside" / "x.jpg", Jpeg());
  testing::WriteBytes(dir.path() / "p.jpg", Jpeg());
  const auto outside = Snapshot(dir.path() / "outside");
  ShrinkSettings settings;
  settings.m_strFolder = dir.path().string();
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 1000;
  settings.m_bOverwrite = 1;
  RecordingReport report;
  WrittenFiles written;
  PhotoOutcome outcome;
  ShrinkRun run(settings, report, 1, [&](const PhotoLocation& photo) {
    fs::remove(photo.path);
    fs::create_symlink(dir.path() / "outside" / "x.jpg", photo.path);
    outcome = ShrinkPhoto(photo, settings, written);
    return outcome;
  });
  run.WalkFolder(settings.m_strFolder);
  EXPECT_EQ(outcome.status, PhotoStatus::kReadFailed);
  EXPECT_EQ(outcome.detail, "a symbolic link");
  EXPECT_EQ(Snapshot(dir.path() / "outside"), outside);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "p.jpg"));
}

struct BeneathCase {
  const char* name;
  const char* relative;
  LinksBeneath links;
  bool opens;
};

void PrintTo(const BeneathCase& c, std::ostream* os) { *os << c.name; }

class Beneath : public ::testing::TestWithParam<BeneathCase> {};

// The tree: root/a/b (folders), root/in -> a (a link that stays inside), root/up -> .. and
// root/abs -> /tmp (links that leave).
TEST_P(Beneath, OpensOnlyWhatLiesBeneath) {
  const BeneathCase c = GetParam();
  TempDir dir;
  const fs::path root = dir.path() / "root";
  fs::create_directories(root / "a" / "b");
  fs::create_directory_symlink("a", root / "in");
  fs::create_directory_symlink("..", root / "up");
  fs::create_directory_symlink("/tmp", root / "abs");
  const DirHandle opened =
      OpenFolderBeneath(DirHandle::Open(root.string()), c.relative, c.links);
  EXPECT_EQ(opened.valid(), c.opens);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Beneath,
    ::testing::Values(BeneathCase{"Itself", "", LinksBeneath::kRefused, true},
                      BeneathCase{"Nested", "a/b", LinksBeneath::kRefused, true},
                      BeneathCase{"DotDot", "a/../..", LinksBeneath::kInside, false},
                      BeneathCase{"Absolute", "/tmp", LinksBeneath::kInside, false},
                      BeneathCase{"LinkInsideRefused", "in/b", LinksBeneath::kRefused, false},
                      BeneathCase{"LinkInsideAllowed", "in/b", LinksBeneath::kInside, true},
                      BeneathCase{"LinkUpAllowedNever", "up", LinksBeneath::kInside, false},
                      BeneathCase{"AbsoluteLink", "abs", LinksBeneath::kInside, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shrinkwell
