// kill -9 at random moments of an overwrite run, many times over: afterwards every photo is
// either its original bytes or a complete shrunk image with the original's times, and the
// next run removes the temporary files the killed runs left, and nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "fixture_images.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 30;
constexpr int kKills = 25;

pid_t StartCli(const std::string& folder) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    ::execl(SHRINKWELL_CLI, SHRINKWELL_CLI, "--quiet", "--overwrite", "--scale", "0.5",
            "--threshold", "1000", "--jobs", "2", folder.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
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

}  // namespace
}  // namespace shrinkwell
