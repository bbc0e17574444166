// One photo end to end: sizes, lines, outputs, formats, times and the failures that must
// leave the photo as it was.
#include "photo/shrink_photo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>

#include "fixture_images.h"
#include "image/codec/image_decoder.h"
#include "unprivileged_child.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

PhotoOutcome Shrink(const std::string& path, float scale, int threshold, bool overwrite = false) {
  ShrinkSettings settings;
  settings.m_fScale = scale;
  settings.m_nSideThreshold = threshold;
  settings.m_bOverwrite = overwrite ? 1 : 0;
  WrittenFiles written;
  return ShrinkPhoto(LocatePhoto(path), settings, written);
}

void WriteJpeg(const std::string& path, int width, int height) {
  testing::WriteBytes(path, testing::JpegBytes(testing::MakePattern(width, height),
                                               testing::JpegKind::kBaseline, 60));
}

std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

struct SizeCase {
  int width, height;
  float scale;
  int threshold;
  PhotoStatus status;
  int new_width, new_height;
};

// Named by the photo's sides and the scale, "4000x3000At50Percent".
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.width << 'x' << c.height << "At" << std::lround(c.scale * 100) << "Percent";
}

class ShrinkPhotoSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ShrinkPhotoSizes, ComputesTheNewSizeAndWritesIt) {
  const SizeCase c = GetParam();
  TempDir dir;
  const std::string photo = dir / "c.jpg";
  WriteJpeg(photo, c.width, c.height);
  const PhotoOutcome outcome = Shrink(photo, c.scale, c.threshold);
  EXPECT_EQ(outcome.status, c.status) << outcome.detail;
  EXPECT_EQ(outcome.width, c.width);
  EXPECT_EQ(outcome.height, c.height);
  if (c.status != PhotoStatus::kDone) {
    EXPECT_EQ(FileNames(dir.path()), std::vector<std::string>{"c.jpg"});
    return;
  }
  EXPECT_EQ(outcome.new_width, c.new_width);
  EXPECT_EQ(outcome.new_height, c.new_height);
  const Image small = testing::DecodeFile(photo + ".small.jpg");
  EXPECT_EQ(small.width, c.new_width);
  EXPECT_EQ(small.height, c.new_height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShrinkPhotoSizes,
    ::testing::Values(SizeCase{4000, 3000, 0.5f, 2000, PhotoStatus::kDone, 2000, 1500},
                      SizeCase{1500, 2000, 0.5f, 2000, PhotoStatus::kDone, 750,
                               1000},  // side == threshold
                      SizeCase{1999, 1999, 0.5f, 2000, PhotoStatus::kPassed, 0, 0},
                      SizeCase{1000, 800, 0.7f, 1000, PhotoStatus::kDone, 699, 559},  // float 0.7
                      SizeCase{2000, 1000, 0.9f, 1000, PhotoStatus::kDone, 1799, 899},
                      SizeCase{4032, 3024, 0.25f, 1000, PhotoStatus::kDone, 1008, 756},
                      SizeCase{1001, 999, 1.0f, 1000, PhotoStatus::kDone, 1001, 999},
                      SizeCase{2000, 10, 0.05f, 1000, PhotoStatus::kSaveFailed, 0, 0}),  // 100 × 0
    ::testing::PrintToStringParamName());

TEST(ShrinkPhoto, UnreadableFilesAreReadFailuresAndStayUntouched) {
  TempDir dir;
  testing::WriteBytes(dir / "x.jpg", {'t', 'e', 'x', 't'});
  testing::WriteBytes(dir / "empty.jpg", {});
  auto damaged = testing::JpegBytes(testing::MakePattern(1200, 1000));
  damaged.resize(damaged.size() / 2);
  testing::WriteBytes(dir / "half.jpg", damaged);  // under the threshold too: still unreadable
  ASSERT_EQ(::mkfifo((dir / "fifo.jpg").c_str(), 0600), 0);
  for (const char* name : {"x.jpg", "empty.jpg", "half.jpg", "fifo.jpg", "missing.jpg"}) {
    const PhotoOutcome outcome = Shrink(dir / name, 0.5f, 5000);
    EXPECT_EQ(outcome.status, PhotoStatus::kReadFailed) << name;
    EXPECT_EQ(FormatOutcomeLine(outcome), "[ERROR] " + (dir / name) + " Can not Read!");
  }
  EXPECT_EQ(FileNames(dir.path()),
            (std::vector<std::string>{"empty.jpg", "fifo.jpg", "half.jpg", "x.jpg"}));
}

TEST(ShrinkPhoto, OverwriteKeepsEachPhotosOwnFormat) {
  TempDir dir;
  const auto pattern = testing::MakePattern(1200, 1000);
  testing::WriteBytes(dir / "B.JPG", testing::JpegBytes(pattern));
  testing::WriteBytes(dir / "c.png", testing::PngBytes(pattern, {PNG_COLOR_TYPE_RGB_ALPHA, 8}));
  testing::WriteBytes(dir / "p.jpg",
                      testing::PngBytes(pattern, {PNG_COLOR_TYPE_RGB, 8}));  // PNG named .jpg
  for (auto [name, format] : {std::pair{"B.JPG", ImageFormat::kJpeg},
                              {"c.png", ImageFormat::kPng},
                              {"p.jpg", ImageFormat::kJpeg}}) {
    const PhotoOutcome outcome = Shrink(dir / name, 0.5f, 1000, true);
    ASSERT_EQ(outcome.status, PhotoStatus::kDone) << name << ": " << outcome.detail;
    EXPECT_EQ(SniffFormat(testing::ReadBytes(dir / name)), format) << name;
    const Image written = testing::DecodeFile(dir / name);
    EXPECT_EQ(written.width, 600);
    EXPECT_EQ(written.height, 500);
  }
  EXPECT_EQ(FileNames(dir.path()), (std::vector<std::string>{"B.JPG", "c.png", "p.jpg"}));
}

TEST(ShrinkPhoto, AnExtensionNoEncoderClaimsLeavesThePhotoAsItWas) {
  TempDir dir;
  const auto bytes = testing::PngBytes(testing::MakePattern(1200, 1000), {PNG_COLOR_TYPE_RGB, 8});
  testing::WriteBytes(dir / "a.gif", bytes);
  const PhotoOutcome outcome = Shrink(dir / "a.gif", 0.5f, 1000, true);
  EXPECT_EQ(outcome.status, PhotoStatus::kSaveFailed);
  EXPECT_EQ(FormatOutcomeLine(outcome), "[ERROR] " + (dir / "a.gif") + " Can not Save!");
  EXPECT_EQ(testing::ReadBytes(dir / "a.gif"), bytes);
  EXPECT_EQ(FileNames(dir.path()), std::vector<std::string>{"a.gif"});
}

TEST(ShrinkPhoto, CarriesTimesAndPermissionsOver) {
  TempDir dir;
  for (bool overwrite : {false, true}) {
    const std::string photo = dir / (overwrite ? "o.jpg" : "n.jpg");
    WriteJpeg(photo, 1200, 900);
    ASSERT_EQ(::chmod(photo.c_str(), 0640), 0);
    const struct timespec times[2] = {{1500000000, 123456789}, {1600000000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), times, 0), 0);
    const PhotoOutcome outcome = Shrink(photo, 0.5f, 1000, overwrite);
    ASSERT_EQ(outcome.status, PhotoStatus::kDone) << outcome.detail;
    struct stat written {};
    ASSERT_EQ(::stat((overwrite ? photo : photo + ".small.jpg").c_str(), &written), 0);
    EXPECT_EQ(written.st_atim.tv_sec, 1500000000);
    EXPECT_EQ(written.st_atim.tv_nsec, 123456789);
    EXPECT_EQ(written.st_mtim.tv_sec, 1600000000);
    EXPECT_EQ(written.st_mtim.tv_nsec, 987654321);
    EXPECT_EQ(written.st_mode & 07777, 0640u);
    EXPECT_EQ(outcome.new_kb, written.st_size / 1024.0);
  }
}

TEST(ShrinkPhoto, TurnsAnOrientedPhotoUpright) {
  TempDir dir;
  // Stored 1600 × 1200 with a red left half; orientation 6 shows it turned clockwise, so the
  // red half ends on top of a 1200 × 1600 upright photo.
  Image stored = testing::MakeConstant(1600, 1200, 0, 0, 255);
  for (int y = 0; y < 1200; ++y) {
    for (int x = 0; x < 800; ++x) stored.Row(y)[x * 4] = 255, stored.Row(y)[x * 4 + 2] = 0;
  }
  testing::WriteBytes(dir / "r.jpg", testing::WithExifOrientation(testing::JpegBytes(stored), 6));
  const PhotoOutcome outcome = Shrink(dir / "r.jpg", 0.5f, 1000);
  ASSERT_EQ(outcome.status, PhotoStatus::kDone) << outcome.detail;
  EXPECT_EQ(outcome.width, 1200);
  EXPECT_EQ(outcome.height, 1600);
  const Image small = testing::DecodeFile(dir / "r.jpg.small.jpg");
  ASSERT_EQ(small.width, 600);
  ASSERT_EQ(small.height, 800);
  EXPECT_GT(small.Row(100)[300 * 4], 200);  // top: red
  EXPECT_LT(small.Row(700)[300 * 4], 60);   // bottom: blue
  EXPECT_GT(small.Row(700)[300 * 4 + 2], 200);
}

TEST(ShrinkPhoto, ASaveThatFailsHalfWayLeavesNothingBehind) {
  TempDir dir;
  const std::string photo = dir / "a.jpg";
  WriteJpeg(photo, 2400, 1800);
  const auto original = testing::ReadBytes(photo);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(photo.c_str(), 0666), 0);
  const int status = testing::InUnprivilegedChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {4096, 4096};  // the disk "fills" after 4 KiB
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return static_cast<int>(Shrink(photo, 1.0f, 1000, true).status);
  });
  EXPECT_EQ(status, static_cast<int>(PhotoStatus::kSaveFailed));
  EXPECT_EQ(testing::ReadBytes(photo), original);
  EXPECT_EQ(FileNames(dir.path()), std::vector<std::string>{"a.jpg"});
}

// A stop during the encode abandons the photo: marked so, nothing written, no temporary
// file left, the photo as it was; over the photo and beside it alike.
TEST(ShrinkPhoto, AStopDuringTheEncodeAbandonsThePhotoAndWritesNothing) {
  for (bool overwrite : {false, true}) {
    TempDir dir;
    const std::string photo = dir / "a.jpg";
    WriteJpeg(photo, 300, 200);
    const auto original = testing::ReadBytes(photo);
    ShrinkSettings settings;
    settings.m_fScale = 0.5f;
    settings.m_nSideThreshold = 100;
    settings.m_bOverwrite = overwrite ? 1 : 0;
    WrittenFiles written;
    int asked = 0;
    const PhotoOutcome outcome =
        ShrinkPhoto(LocatePhoto(photo), settings, written, [&] { return ++asked > 1; });
    EXPECT_TRUE(outcome.abandoned) << overwrite;
    EXPECT_EQ(testing::ReadBytes(photo), original) << overwrite;
    EXPECT_EQ(FileNames(dir.path()), std::vector<std::string>{"a.jpg"}) << overwrite;

    // Without a stop the same photo is written and nothing is marked.
    const PhotoOutcome done =
        ShrinkPhoto(LocatePhoto(photo), settings, written, [] { return false; });
    EXPECT_EQ(done.status, PhotoStatus::kDone) << overwrite;
    EXPECT_FALSE(done.abandoned) << overwrite;
  }
}

TEST(ShrinkPhoto, ATargetTheUserMayNotWriteIsNotReplaced) {
  TempDir dir;
  const std::string photo = dir / "a.jpg";
  WriteJpeg(photo, 1200, 1000);
  const auto original = testing::ReadBytes(photo);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(photo.c_str(), 0444), 0);  // read-only photo, writable folder
  const int status = testing::InUnprivilegedChild(
      [&] { return static_cast<int>(Shrink(photo, 0.5f, 1000, true).status); });
  EXPECT_EQ(status, static_cast<int>(PhotoStatus::kSaveFailed));
  EXPECT_EQ(testing::ReadBytes(photo), original);
  EXPECT_EQ(FileNames(dir.path()), std::vector<std::string>{"a.jpg"});
}

TEST(PhotoOutcomeLine, FormatsSavingsAndUnknownSizes) {
  PhotoOutcome outcome;
  outcome.status = PhotoStatus::kDone;
  outcome.path = "/pics/100%/a.jpg";
  outcome.width = 4000, outcome.height = 3000, outcome.new_width = 2000, outcome.new_height = 1500;
  outcome.old_kb = 3000.0, outcome.new_kb = 800.0;
  EXPECT_EQ(FormatOutcomeLine(outcome),
            "[DONE] /pics/100%/a.jpg, 4000, 3000 => 2000, 1500, 节省: 2200.000 KB");
  EXPECT_EQ(outcome.TallyKB(), 2200.0);
  outcome.new_kb = 3100.5;  // the file grew: shown, not counted
  EXPECT_EQ(FormatOutcomeLine(outcome),
            "[DONE] /pics/100%/a.jpg, 4000, 3000 => 2000, 1500, 节省: -100.500 KB");
  EXPECT_EQ(outcome.TallyKB(), 0.0);
  outcome.old_kb = kSizeUnknown;
  EXPECT_EQ(FormatOutcomeLine(outcome),
            "[DONE] /pics/100%/a.jpg, 4000, 3000 => 2000, 1500, 节省: 0.000 KB");
  outcome.status = PhotoStatus::kPassed;
  EXPECT_EQ(FormatOutcomeLine(outcome), "[PASS] /pics/100%/a.jpg, 4000, 3000");
}

}  // namespace
}  // namespace shrinkwell
