// Shards: a stable split by relative path, every photo in exactly one shard, and shards run
// at once over one tree doing exactly what one unsharded run does.
#include "run/photo_shard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "fixture_images.h"
#include "photo/photo_location.h"
#include "recording_report.h"
#include "run/shrink_run.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using testing::RecordingReport;
using testing::TempDir;

// The published FNV-1a 64 values, and shards that runs of every later version must agree on.
TEST(PhotoShard, HashAndShardsNeverChange) {
  EXPECT_EQ(ShardHash(""), 0xcbf29ce484222325u);
  EXPECT_EQ(ShardHash("a"), 0xaf63dc4c8601ec8cu);
  EXPECT_EQ(ShardHash("foobar"), 0x85944171f73967e8u);
  struct Known {
    const char* path;
    int shard_of_3;
    int shard_of_16;
  };
  for (const Known& k :
       {Known{"IMG_0001.jpg", 2, 7}, Known{"2019/summer/IMG_0412.JPG", 1, 10},
        Known{"a/b/c.jpeg", 1, 13}, Known{"caf\xc3\xa9/\xe5\x8d\x88\xe9\xa5\xad.jpg", 0, 12}}) {
    EXPECT_EQ(ShardOf(k.path, 3), k.shard_of_3) << k.path;
    EXPECT_EQ(ShardOf(k.path, 16), k.shard_of_16) << k.path;
    EXPECT_EQ(ShardOf(k.path, 1), 0) << k.path;
  }
}

// Folders a, a/b, c with photos and other files; answers the photos' paths under `root`.
std::set<std::string> MakeTree(const fs::path& root) {
  fs::create_directories(root / "a" / "b");
  fs::create_directories(root / "c");
  std::set<std::string> photos;
  for (const char* folder : {"", "a", "a/b", "c"}) {
    for (int i = 0; i < 12; ++i) {
      const fs::path photo = root / folder / ("p" + std::to_string(i) + (i % 3 ? ".jpg" : ".PNG"));
      std::ofstream(photo) << "x";
      photos.insert(photo.string());
      std::ofstream(root / folder / ("n" + std::to_string(i) + ".txt")) << "x";
    }
  }
  return photos;
}

struct ShardWalk {
  std::vector<std::string> photos;        // handed to the step
  std::vector<std::string> folder_lines;  // every line that is not a photo's
};

ShardWalk WalkShard(const std::string& root, int index, int count) {
  ShrinkSettings settings;
  settings.m_strFolder = root;
  settings.m_bRecursive = 1;
  settings.m_nShardIndex = index;
  settings.m_nShardCount = count;
  RecordingReport report;
  std::mutex mutex;
  ShardWalk walk;
  ShrinkRun run(settings, report, 2, [&](const PhotoLocation& photo) {
    std::lock_guard lock(mutex);
    walk.photos.push_back(photo.path.substr(root.size()));
    PhotoOutcome outcome;
    outcome.status = PhotoStatus::kPassed;
    outcome.path = photo.path;
    return outcome;
  });
  run.WalkFolder(root);
  for (const auto& line : report.lines()) {
    if (!line.starts_with("[")) walk.folder_lines.push_back(line.substr(root.size()));
  }
  std::sort(walk.folder_lines.begin(), walk.folder_lines.end());
  return walk;
}

class ShardCoverage : public ::testing::TestWithParam<int> {};

// Every shard walks and logs the whole tree; each photo goes to exactly one shard, and to the
// same one whatever the spelling of the folder's path (another machine mounts it elsewhere).
TEST_P(ShardCoverage, EveryPhotoInExactlyOneShard) {
  const int count = GetParam();
  TempDir dir;
  const auto photos = MakeTree(dir.path() / "tree");
  fs::create_directory_symlink(dir.path() / "tree", dir.path() / "elsewhere");
  const ShardWalk whole = WalkShard(dir / "tree", 0, 1);
  ASSERT_EQ(whole.photos.size(), photos.size());

  std::multiset<std::string> handed;
  for (int index = 0; index < count; ++index) {
    const ShardWalk shard = WalkShard(dir / "tree", index, count);
    const ShardWalk same = WalkShard(dir / "elsewhere", index, count);
    EXPECT_EQ(shard.folder_lines, whole.folder_lines) << "shard " << index;
    EXPECT_EQ(std::set<std::string>(shard.photos.begin(), shard.photos.end()),
              std::set<std::string>(same.photos.begin(), same.photos.end()))
        << "shard " << index;
    if (count > 1) EXPECT_LT(shard.photos.size(), photos.size()) << "shard " << index;
    handed.insert(shard.photos.begin(), shard.photos.end());
  }
  EXPECT_EQ(handed, std::multiset<std::string>(whole.photos.begin(), whole.photos.end()));
}

INSTANTIATE_TEST_SUITE_P(Counts, ShardCoverage, ::testing::Values(1, 2, 3, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Of" + std::to_string(info.param);
                         });

// Relative path -> a digest of the bytes and the modification time of every file under
// `root`.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const auto bytes = testing::ReadBytes(entry.path());
    files[fs::relative(entry.path(), root).string()] =
        std::to_string(bytes.size()) + " bytes, digest " +
        std::to_string(std::hash<std::string>()(std::string(bytes.begin(), bytes.end()))) +
        ", time " + std::to_string(entry.last_write_time().time_since_epoch().count());
  }
  return files;
}

void MakePhotoTree(const fs::path& root, fs::file_time_type time) {
  fs::create_directories(root / "sub");
  for (int i = 0; i < 18; ++i) {
    const int width = i % 6 == 0 ? 900 : 1100;  // some under the threshold
    testing::WriteBytes(
        (root / (i % 2 ? "sub" : "") / ("p" + std::to_string(i) + ".jpg")).string(),
        testing::JpegBytes(testing::MakePattern(width, 48, i), testing::JpegKind::kBaseline, 60));
  }
  std::ofstream(root / "broken.jpg") << "not a photo";
  // Photos alike in both trees, times included: outputs take their photo's times.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) fs::last_write_time(entry.path(), time);
  }
}

class ShardsAtOnce : public ::testing::TestWithParam<bool> {};

// Outputs fall under the threshold, so a shard that meets another's output passes it by.
TEST_P(ShardsAtOnce, DoWhatOneRunDoes) {
  TempDir dir;
  const auto time = fs::file_time_type::clock::now() - std::chrono::hours(24);
  MakePhotoTree(dir.path() / "one", time);
  MakePhotoTree(dir.path() / "three", time);
  ShrinkSettings settings;
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 1000;
  settings.m_bRecursive = 1;
  settings.m_bOverwrite = GetParam() ? 1 : 0;

  settings.m_strFolder = dir / "one";
  RecordingReport one_report;
  ShrinkRun one(settings, one_report, 1);
  one.WalkFolder(settings.m_strFolder);

  settings.m_strFolder = dir / "three";
  std::vector<std::thread> threads;
  std::vector<double> saved(3);
  std::vector<RunCounts> counts(3);
  for (int index = 0; index < 3; ++index) {
    threads.emplace_back([&, index, settings]() mutable {
      settings.m_nShardIndex = index;
      settings.m_nShardCount = 3;
      RecordingReport report;
      ShrinkRun shard(settings, report, 1);
      shard.WalkFolder(settings.m_strFolder);
      saved[index] = shard.SavedKB();
      counts[index] = shard.Counts();
    });
  }
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(Snapshot(dir.path() / "three"), Snapshot(dir.path() / "one"));
  EXPECT_NEAR(saved[0] + saved[1] + saved[2], one.SavedKB(), 1e-9);
  EXPECT_EQ(counts[0].done + counts[1].done + counts[2].done, one.Counts().done);
  EXPECT_EQ(one.Counts().done, 15);
  EXPECT_EQ(counts[0].read_failed + counts[1].read_failed + counts[2].read_failed, 1);
}

INSTANTIATE_TEST_SUITE_P(Outputs, ShardsAtOnce, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Overwrite" : "Beside";
                         });

}  // namespace
}  // namespace shrinkwell
