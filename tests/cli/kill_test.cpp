// kill -9 at random moments of an overwrite run, many times over: afterwards every photo is
// either its original bytes or a complete shrunk image with the original's times, and the
// next run removes the temporary files the killed runs left, and nothing else. With the
// Trash, a photo that was replaced has its original whole in the Trash. A phone photo
// replaced holds its video or gain map still.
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

}  // namespace
}  // namespace shrinkwell
