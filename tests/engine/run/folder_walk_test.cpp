// Folders that change under a run, or that are built to trip it up: whatever happens, no
// photo is lost or damaged and the run goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>

#include "fixture_images.h"
#include "fs/atomic_write.h"
#include "fs/written_files.h"
#include "image/codec/image_decoder.h"
#include "photo/shrink_photo.h"
#include "recording_report.h"
#include "run/shrink_run.h"
#include "unprivileged_child.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using testing::RecordingReport;
using testing::TempDir;

std::vector<std::uint8_t> Jpeg(int width, int height) {
  return testing::JpegBytes(testing::MakePattern(width, height));
}

ShrinkSettings Overwriting(const std::string& folder) {
  ShrinkSettings settings;
  settings.m_strFolder = folder;
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 1000;
  settings.m_bOverwrite = 1;
  settings.m_bRecursive = 1;
  return settings;
}

// Walks with the real photo step; `before` runs just before each photo is handled.
std::vector<std::string> Walk(const ShrinkSettings& settings,
                              std::function<void(const PhotoLocation&)> before = nullptr) {
  RecordingReport report;
  WrittenFiles written;
  ShrinkRun run(settings, report, 1, [&](const PhotoLocation& photo) {
    if (before) before(photo);
    return ShrinkPhoto(photo, settings, written);
  });
  run.WalkFolder(settings.m_strFolder);
  return report.lines();
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(HostileFolder, PhotosAndFoldersRemovedDuringTheWalk) {
  TempDir dir;
  fs::create_directories(dir.path() / "a");
  fs::create_directories(dir.path() / "b");
  testing::WriteBytes(dir / "a/gone.jpg", Jpeg(1200, 900));
  testing::WriteBytes(dir / "a/kept.jpg", Jpeg(1200, 900));
  testing::WriteBytes(dir / "b/x.jpg", Jpeg(1200, 900));
  const auto lines = Walk(Overwriting(dir.path()), [&](const PhotoLocation& photo) {
    if (photo.name == "gone.jpg") fs::remove(photo.path);
    if (photo.name == "kept.jpg") fs::remove_all(dir.path() / "b");
  });
  EXPECT_TRUE(Has(lines, "[ERROR] " + (dir / "a/gone.jpg") + " Can not Read!"));
  const bool kept_done = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.starts_with("[DONE] " + (dir / "a/kept.jpg"));
  });
  EXPECT_TRUE(kept_done || !fs::exists(dir.path() / "b")) << "the run went on";
  EXPECT_EQ(testing::DecodeFile(dir / "a/kept.jpg").width, 600);
}

TEST(HostileFolder, APhotoReplacedBeforeTheRenameSurvives) {
  TempDir dir;
  const std::string photo = dir / "p.jpg";
  testing::WriteBytes(photo, Jpeg(40, 30));
  struct stat read_as {};
  ASSERT_EQ(::stat(photo.c_str(), &read_as), 0);
  // Someone saves a new version after we read the photo and before we replace it.
  const std::vector<std::uint8_t> newcomer = {'n', 'e', 'w', ' ', 'v', 'e',
                                              'r', 's', 'i', 'o', 'n'};
  testing::WriteBytes(photo, newcomer);
  WrittenFiles written;
  const DirHandle folder = DirHandle::Open(dir.path());
  const std::vector<std::uint8_t> shrunk = {'s', 'm', 'a', 'l', 'l'};
  const WriteResult result = WriteFileAtomically(folder, "p.jpg", shrunk, read_as, true, written);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(testing::ReadBytes(photo), newcomer);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(HostileFolder, AFullDiskFailsOnePhotoAndTheRunGoesOn) {
  TempDir dir;
  const auto big = Jpeg(2400, 1800);  // its output does not fit in 4 KiB
  testing::WriteBytes(dir / "big.jpg", big);
  for (int i = 0; i < 3; ++i)
    testing::WriteBytes(dir / ("small" + std::to_string(i) + ".jpg"), Jpeg(1000, 8));
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  for (const auto& entry : fs::directory_iterator(dir.path())) ::chmod(entry.path().c_str(), 0666);
  const int status = testing::InUnprivilegedChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {4096, 4096};  // every write past 4 KiB fails, as on a full disk
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto lines = Walk(Overwriting(dir.path()));
    int done = 0;
    for (const auto& line : lines) done += line.starts_with("[DONE]");
    return Has(lines, "[ERROR] " + (dir / "big.jpg") + " Can not Save!") ? done : 50;
  });
  EXPECT_EQ(status, 3) << "the small photos are done after the big one failed";
  EXPECT_EQ(testing::ReadBytes(dir / "big.jpg"), big);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4);
}

TEST(HostileFolder, AReadOnlyFolderChangesNothing) {
  TempDir dir;
  const auto bytes = Jpeg(1200, 900);
  testing::WriteBytes(dir / "a.jpg", bytes);
  ASSERT_EQ(::chmod((dir / "a.jpg").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const int status = testing::InUnprivilegedChild([&] {
    const auto lines = Walk(Overwriting(dir.path()));
    return Has(lines, "[ERROR] " + (dir / "a.jpg") + " Can not Save!") ? 0 : 1;
  });
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testing::ReadBytes(dir / "a.jpg"), bytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Walked relative to open folders, a tree deeper than PATH_MAX is handled like any other.
TEST(HostileFolder, WalksDeeperThanPathMax) {
  TempDir dir;
  int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  std::string path = dir.path();
  const std::string level = "level-of-a-deep-tree";
  while (path.size() <= PATH_MAX + 100) {
    ASSERT_EQ(::mkdirat(fd, level.c_str(), 0755), 0);
    const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
    path += "/" + level;
  }
  const auto jpeg = Jpeg(1200, 900);
  const int photo = ::openat(fd, "deep.jpg", O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(::write(photo, jpeg.data(), jpeg.size()), static_cast<ssize_t>(jpeg.size()));
  ::close(photo);
  ::close(fd);
  ShrinkSettings settings = Overwriting(dir.path());
  settings.m_bOverwrite = 0;
  const auto lines = Walk(settings);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(
      lines.back().starts_with("[DONE] " + path + "/deep.jpg, 1200, 900 => 600, 450, 节省: "))
      << lines.back().substr(0, 80);
  EXPECT_GT(path.size(), static_cast<std::size_t>(PATH_MAX));
  // GNU rm walks relative to open folders too; std::filesystem would stop at PATH_MAX.
  ASSERT_EQ(std::system(("rm -rf '" + dir.path().string() + "/" + level + "'").c_str()), 0);
}

// Asked to follow links, a link to a photo outside the folder is read through; with
// overwriting, the link itself is replaced by the shrunk photo and the file it pointed at
// stays as it was.
TEST(HostileFolder, AFollowedLinkToAPhotoOutsideTheFolderNeverChangesThatPhoto) {
  TempDir outside, dir;
  const auto bytes = Jpeg(1200, 900);
  testing::WriteBytes(outside / "original.jpg", bytes);
  fs::create_symlink(outside / "original.jpg", dir.path() / "link.jpg");
  ShrinkSettings settings = Overwriting(dir.path());
  settings.m_bFollowLinks = true;
  const auto lines = Walk(settings);
  EXPECT_TRUE(lines.back().starts_with("[DONE] " + (dir / "link.jpg") + ", 1200, 900 => 600, 450"));
  EXPECT_EQ(testing::ReadBytes(outside / "original.jpg"), bytes);
  EXPECT_FALSE(fs::is_symlink(dir.path() / "link.jpg"));
  EXPECT_EQ(testing::DecodeFile(dir / "link.jpg").width, 600);
}

}  // namespace
}  // namespace shrinkwell
