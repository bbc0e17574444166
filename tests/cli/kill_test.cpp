// kill -9 at random moments of an overwrite run, many times over: afterwards every photo is
// either its original bytes or a complete shrunk image with the original's times, and the
// next run removes the temporary files the killed runs left, and nothing else. With the
// Trash, a photo that was replaced has its original whole in the Trash. A phone photo
// replaced holds its video or gain map still. kill -9 at random moments of an undo of such a
// run: every original is whole in the Trash or in its place, and the undo run again puts
// every one back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "fixture_images.h"
#include "fixture_phone_photos.h"
#include "image/jpeg_extras/jpeg_extras.h"
#include "trash_fixture.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 30;
constexpr int kKills = 25;

pid_t StartCli(const std::string& folder, bool trash = false) {
  std::vector<const char*> args = {SHRINKWELL_CLI, "--quiet", "--overwrite", "--scale", "0.5",
                                   "--threshold",  "1000",    "--jobs",      "2"};
  if (trash) args.insert(args.end(), {"--trash", "--recursive"});
  args.push_back(folder.c_str());
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    ::execv(SHRINKWELL_CLI, const_cast<char* const*>(args.data()));
    ::_exit(127);
  }
  return pid;
}

std::vector<std::vector<std::uint8_t>> WritePhotos(const fs::path& folder) {
  std::vector<std::vector<std::uint8_t>> originals;
  for (int i = 0; i < kPhotos; ++i) {
    originals.push_back(testing::JpegBytes(testing::MakePattern(1600 + i * 8, 1200, i)));
    testing::WriteBytes(folder / ("p" + std::to_string(i) + ".jpg"), originals.back());
  }
  return originals;
}

// Every photo is its original under its name, or a shrunk photo under its name with its
// original whole in the Trash; everything in the Trash has its .trashinfo and is an original.
// Answers how many photos are whole in both places (a kill between the two steps).
int ExpectNoPhotoLost(const fs::path& folder, const fs::path& trash,
                      const std::vector<std::vector<std::uint8_t>>& originals) {
  std::map<std::string, int> trashed;  // original path -> whole copies in the Trash
  for (const auto& entry : testing::TrashEntries(trash)) {
    EXPECT_TRUE(entry.info.has_value()) << entry.name << " has no .trashinfo";
    if (!entry.info) continue;
    const std::string& path = entry.info->path;
    const int i = std::stoi(fs::path(path).stem().string().substr(1));
    EXPECT_EQ(testing::ReadBytes(trash / "files" / entry.name), originals.at(i)) << path;
    ++trashed[path];
  }
  int in_both = 0;
  for (int i = 0; i < kPhotos; ++i) {
    const std::string path = folder / ("p" + std::to_string(i) + ".jpg");
    if (testing::ReadBytes(path) == originals[i]) {
      in_both += trashed.count(path) > 0;
      continue;
    }
    EXPECT_LE(testing::DecodeFile(path).width, (1600 + i * 8) / 2) << path;
    EXPECT_GE(trashed[path], 1) << path << " is shrunk and its original is not in the Trash";
  }
  return in_both;
}

TEST(KillDuringOverwrite, EveryPhotoIsWholeOldOrWholeNew) {
  testing::TempDir dir;
  std::vector<std::vector<std::uint8_t>> originals;
  const struct timespec times[2] = {{1400000000, 111}, {1500000000, 222}};
  for (int i = 0; i < kPhotos; ++i) {
    originals.push_back(testing::JpegBytes(testing::MakePattern(1600 + i * 8, 1200, i)));
    const std::string path = dir / ("p" + std::to_string(i) + ".jpg");
    testing::WriteBytes(path, originals.back());
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  testing::WriteBytes(dir / "notes.txt", {'k', 'e', 'e', 'p'});

  std::mt19937 random(12345);
  int killed_with_temp = 0;
  for (int round = 0; round < kKills; ++round) {
    const pid_t pid = StartCli(dir.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 400));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      killed_with_temp += entry.path().filename().string().starts_with(".shrinkwell-");
    }
  }

  // Every photo: the original bytes, or a decodable image of a shrunk size, with its times.
  for (int i = 0; i < kPhotos; ++i) {
    const std::string path = dir / ("p" + std::to_string(i) + ".jpg");
    const auto bytes = testing::ReadBytes(path);
    if (bytes == originals[i]) continue;
    const Image image = testing::DecodeFile(path);  // throws on a damaged file
    EXPECT_LE(image.width, (1600 + i * 8) / 2) << path;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1500000000) << path;
    EXPECT_EQ(info.st_mtim.tv_nsec, 222) << path;
  }

  // A last run to its end cleans up after the killed ones and touches nothing else.
  const pid_t pid = StartCli(dir.path());
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    names.push_back(entry.path().filename());
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kPhotos + 1)) << "no temporary file is left";
  EXPECT_TRUE(fs::exists(dir.path() / "notes.txt"));
  RecordProperty("kills_that_left_a_temporary_file", killed_with_temp);
}

TEST(KillDuringOverwrite, APhonePhotoNeverLosesItsVideoOrGainMap) {
  testing::TempDir dir;
  const testing::PhoneLayout layouts[] = {testing::PhoneLayout::kMotionGoogle,
                                          testing::PhoneLayout::kUltraHdrMotion,
                                          testing::PhoneLayout::kMotionSeft};
  std::vector<testing::PhonePhoto> photos;
  for (int i = 0; i < kPhotos; ++i) {
    photos.push_back(testing::MakePhonePhoto(1600 + i * 8, 1200, layouts[i % 3]));
    testing::WriteBytes(dir / ("p" + std::to_string(i) + ".jpg"), photos.back().file);
  }
  std::mt19937 random(54321);
  for (int round = 0; round < kKills; ++round) {
    const pid_t pid = StartCli(dir.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 400));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  int replaced = 0;
  for (int i = 0; i < kPhotos; ++i) {
    const std::string path = dir / ("p" + std::to_string(i) + ".jpg");
    const auto bytes = testing::ReadBytes(path);
    if (bytes == photos[i].file) continue;
    ++replaced;
    EXPECT_LE(testing::DecodeFile(path).width, (1600 + i * 8) / 2) << path;
    const JpegExtras extras = ReadJpegExtras(bytes);
    EXPECT_TRUE(extras.unknown.empty()) << path << ": " << extras.unknown;
    EXPECT_TRUE(extras.motion) << path << " lost its video";
    if (layouts[i % 3] == testing::PhoneLayout::kUltraHdrMotion) {
      EXPECT_TRUE(extras.HasGainMap()) << path << " lost its gain map";
    }
  }
  RecordProperty("phone_photos_replaced", replaced);
}

TEST(KillDuringOverwrite, APhotoIsUnderItsNameOrWholeInTheTrash) {
  testing::TempDir dir;
  testing::TestHome home(dir.path());  // the home trash inside the walked tree
  const auto originals = WritePhotos(dir.path());

  std::mt19937 random(54321);
  int in_both = 0;
  for (int round = 0; round < kKills; ++round) {
    const pid_t pid = StartCli(dir.path(), true);
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 400));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    in_both += ExpectNoPhotoLost(dir.path(), home.trash(), originals);
  }
  const int orphans = static_cast<int>(testing::OrphanInfos(home.trash()).size());

  // A last run to its end: every photo is shrunk and its original is in the Trash.
  const pid_t pid = StartCli(dir.path(), true);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ExpectNoPhotoLost(dir.path(), home.trash(), originals), 0);
  for (int i = 0; i < kPhotos; ++i) {
    EXPECT_NE(testing::ReadBytes(dir / ("p" + std::to_string(i) + ".jpg")), originals[i]);
  }
  RecordProperty("photos_whole_in_both_places_after_a_kill", in_both);
  RecordProperty("trash_entries", static_cast<int>(testing::TrashEntries(home.trash()).size()));
  RecordProperty("claims_left_without_a_file", orphans);
}

pid_t StartTool(std::vector<const char*> args) {
  args.insert(args.begin(), SHRINKWELL_CLI);
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    ::execv(SHRINKWELL_CLI, const_cast<char* const*>(args.data()));
    ::_exit(127);
  }
  return pid;
}

int WaitTool(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each original in its place or, whole, in the Trash (never neither); answers how many are
// in their place.
int ExpectEveryOriginalKept(const fs::path& folder, const fs::path& trash,
                            const std::vector<std::vector<std::uint8_t>>& originals) {
  std::map<std::string, std::vector<std::uint8_t>> trashed;
  for (const auto& entry : testing::TrashEntries(trash)) {
    if (entry.info) trashed[entry.info->path] = testing::ReadBytes(trash / "files" / entry.name);
  }
  int in_place = 0;
  for (std::size_t i = 0; i < originals.size(); ++i) {
    const std::string path = folder / ("p" + std::to_string(i) + ".jpg");
    if (testing::ReadBytes(path) == originals[i]) {
      ++in_place;
    } else {
      EXPECT_EQ(trashed[path], originals[i]) << path << ": its original is nowhere";
    }
  }
  return in_place;
}

TEST(KillDuringUndo, EveryOriginalIsInTheTrashOrInItsPlaceAndTheUndoFinishes) {
  constexpr int kUndoPhotos = 300;
  testing::TempDir dir;
  testing::TestHome home(dir.path());
  const fs::path photos = dir.path() / "photos";
  fs::create_directories(photos);
  std::vector<std::vector<std::uint8_t>> originals;
  for (int i = 0; i < kUndoPhotos; ++i) {
    originals.push_back(testing::JpegBytes(testing::MakePattern(1000 + i % 16, 750, i)));
    testing::WriteBytes(photos / ("p" + std::to_string(i) + ".jpg"), originals.back());
  }
  const std::string report = dir.path() / "report.jsonl";
  ASSERT_EQ(WaitTool(StartTool({"-q", "-t", "1000", "-s", "0.5", "--overwrite", "--trash",
                                "--report", report.c_str(), photos.c_str()})),
            0);
  ASSERT_EQ(ExpectEveryOriginalKept(photos, home.trash(), originals), 0);

  // The kills fall within the time a dry run takes, which judges every photo as the undo
  // does; the first ones come before the undo can have ended.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(WaitTool(StartTool({"-q", "--undo", report.c_str(), "--dry-run"})), 0);
  const auto dry_us = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - started)
                          .count();
  std::mt19937 random(2468);
  int kills_midway = 0;
  for (int round = 0; round < kKills; ++round) {
    const pid_t pid = StartTool({"-q", "-j", "2", "--undo", report.c_str()});
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (dry_us + 1)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const int in_place = ExpectEveryOriginalKept(photos, home.trash(), originals);
    kills_midway += in_place > 0 && in_place < kUndoPhotos;
  }
  EXPECT_EQ(WaitTool(StartTool({"-q", "--undo", report.c_str()})), 0);
  EXPECT_EQ(ExpectEveryOriginalKept(photos, home.trash(), originals), kUndoPhotos);
  EXPECT_TRUE(testing::TrashEntries(home.trash()).empty());
  EXPECT_TRUE(testing::OrphanInfos(home.trash()).empty());
  RecordProperty("kills_with_the_undo_midway", kills_midway);
}

}  // namespace
}  // namespace shrinkwell
