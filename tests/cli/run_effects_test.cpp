// What whole runs of the tool do to a tree: a dry run changes nothing at all and logs what
// the real run then does; three shards run at once write exactly the outputs and the total
// of one unsharded run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "cli_process.h"
#include "fixture_images.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Everything a run could change about one entry of a tree.
struct EntryState {
  fs::file_type type;
  unsigned mode;
  long long mtime_ns;
  std::vector<std::uint8_t> bytes;  // regular files only
  bool operator==(const EntryState&) const = default;
};

// With `folder_times` false, the times of folders are left out: two trees made one after
// the other differ there whatever a run does.
std::map<std::string, EntryState> Snapshot(const fs::path& root, bool folder_times = true) {
  std::map<std::string, EntryState> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat info {};
    EXPECT_EQ(::lstat(entry.path().c_str(), &info), 0);
    EntryState state{entry.symlink_status().type(),
                     info.st_mode,
                     info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec,
                     {}};
    if (S_ISREG(info.st_mode)) state.bytes = testing::ReadBytes(entry.path());
    if (S_ISDIR(info.st_mode) && !folder_times) state.mtime_ns = 0;
    entries[fs::relative(entry.path(), root)] = std::move(state);
  }
  return entries;
}

// The paths whose state differs between two snapshots, for failure messages.
std::string Differences(const std::map<std::string, EntryState>& a,
                        const std::map<std::string, EntryState>& b) {
  std::string paths;
  for (const auto& [path, state] : a) {
    const auto other = b.find(path);
    if (other == b.end() || !(other->second == state)) paths += " " + path;
  }
  for (const auto& [path, state] : b) {
    if (!a.contains(path)) paths += " +" + path;
  }
  return paths;
}

// Writes a photo with fixed file times, so that two trees made alike are alike.
void PutPhoto(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  testing::WriteBytes(path, bytes);
  const struct timespec times[2] = {{1600000000, 5}, {1600000000, 5}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Photos over and under the threshold, a file that is no photo and, in a subfolder, the
// temporary file a killed run left behind.
void MakeTree(const fs::path& root, int photos) {
  for (int i = 0; i < photos; ++i) {
    const fs::path folder = root / ("f" + std::to_string(i % 3));
    PutPhoto(folder / ("p" + std::to_string(i) + ".jpg"),
             testing::JpegBytes(testing::MakePattern(2000 + 16 * i, 1500 + 8 * i, i)));
  }
  PutPhoto(root / "small.png",
           testing::PngBytes(testing::MakePattern(1200, 900), {PNG_COLOR_TYPE_RGB, 8}));
  PutPhoto(root / "notes.jpg", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'});
  PutPhoto(root / "f1" / ".shrinkwell-0123456789abcdef.tmp", {'l', 'e', 'f', 't'});
}

// The report's photo objects by path, without the time each took.
std::map<std::string, json> PhotoRecords(const std::string& report) {
  std::map<std::string, json> photos;
  for (const auto& line : testing::FileLines(report)) {
    json record = json::parse(line);
    if (record["type"] != "photo") continue;
    record.erase("ms");
    record.erase("undo");  // what was written, which a dry run has not
    photos[record["path"]] = record;
  }
  return photos;
}

json Summary(const std::string& report) { return json::parse(testing::FileLines(report).back()); }

struct ModeCase {
  const char* name;
  std::vector<std::string> args;  // "@OUT@" stands for an output folder beside the tree
};

void PrintTo(const ModeCase& mode, std::ostream* out) { *out << mode.name; }

class DryRunTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(DryRunTest, ChangesNothingAndLogsWhatTheRunDoes) {
  testing::TempDir tree;
  testing::TempDir logs;
  const fs::path folder = tree.path() / "photos";
  MakeTree(folder, 6);
  std::vector<std::string> args = {"-r", "-s", "0.5", "-j", "1"};
  for (const auto& a : GetParam().args) args.push_back(a == "@OUT@" ? tree / "out" : a);
  args.push_back(folder);

  const auto before = Snapshot(tree.path());
  auto dry = args;
  dry.insert(dry.begin(), {"-n", "--report", logs / "dry.jsonl"});
  const int dry_status = testing::RunCli(dry, logs / "dry.log");
  EXPECT_EQ(Differences(before, Snapshot(tree.path())), "") << "the dry run changed the tree";

  auto real = args;
  real.insert(real.begin(), {"--report", logs / "real.jsonl"});
  EXPECT_EQ(testing::RunCli(real, logs / "real.log"), dry_status);
  EXPECT_FALSE(Snapshot(tree.path()) == before) << "the real run wrote nothing";
  EXPECT_EQ(testing::FileLines(logs / "dry.log"), testing::FileLines(logs / "real.log"));
  EXPECT_EQ(PhotoRecords(logs / "dry.jsonl"), PhotoRecords(logs / "real.jsonl"));
  EXPECT_EQ(Summary(logs / "dry.jsonl")["settings"]["dry_run"], true);
}

INSTANTIATE_TEST_SUITE_P(Modes, DryRunTest,
                         ::testing::Values(ModeCase{"Beside", {}},
                                           ModeCase{"Overwrite", {"--overwrite"}},
                                           ModeCase{"OutputFolder", {"-o", "@OUT@"}},
                                           ModeCase{"Webp", {"--format", "webp"}}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                           return info.param.name;
                         });

TEST(Shards, ThreeAtOnceMatchOneRun) {
  testing::TempDir whole;
  testing::TempDir sharded;
  testing::TempDir logs;
  MakeTree(whole.path(), 18);
  MakeTree(sharded.path(), 18);
  const std::vector<std::string> args = {"-r", "-q", "-s", "0.5", "-j", "1"};

  auto one = args;
  one.insert(one.end(), {"--report", logs / "whole.jsonl", whole.path()});
  const int whole_status = testing::RunCli(one, logs / "whole.log");
  std::vector<int> pids;
  for (int i = 0; i < 3; ++i) {
    auto shard = args;
    const std::string name = "shard" + std::to_string(i);
    shard.insert(shard.end(), {"--shard", std::to_string(i) + "/3", "--report",
                               logs / (name + ".jsonl"), sharded.path()});
    pids.push_back(testing::StartCli(shard, logs / (name + ".log")));
  }
  std::vector<int> statuses;
  for (const int pid : pids) statuses.push_back(testing::WaitCli(pid));

  EXPECT_EQ(Differences(Snapshot(whole.path(), false), Snapshot(sharded.path(), false)), "");
  auto done_photos = [](const std::string& report) {
    std::set<std::string> done;
    for (const auto& [path, record] : PhotoRecords(report)) {
      if (record["outcome"] == "DONE") done.insert(fs::path(path).filename());
    }
    return done;
  };
  std::set<std::string> done_by_shards;
  long long saved_by_shards = 0;
  int errors_by_shards = 0;
  std::size_t done_count = 0;
  for (int i = 0; i < 3; ++i) {
    const std::string report = logs / ("shard" + std::to_string(i) + ".jsonl");
    const auto done = done_photos(report);
    done_count += done.size();
    done_by_shards.insert(done.begin(), done.end());
    const json summary = Summary(report);
    saved_by_shards += summary["saved_bytes"].get<long long>();
    errors_by_shards += summary["counts"]["ERROR"].get<int>();
    EXPECT_EQ(statuses[i], summary["counts"]["ERROR"].get<int>() > 0 ? 1 : 0) << "shard " << i;
  }
  EXPECT_EQ(done_by_shards, done_photos(logs / "whole.jsonl"));
  EXPECT_EQ(done_count, done_by_shards.size()) << "a photo was shrunk by two shards";
  const json whole_summary = Summary(logs / "whole.jsonl");
  EXPECT_EQ(saved_by_shards, whole_summary["saved_bytes"].get<long long>());
  EXPECT_EQ(errors_by_shards, whole_summary["counts"]["ERROR"].get<int>());
  EXPECT_EQ(whole_status, 1) << "the file that is no photo";
}

// A name with control bytes keeps its log line one line, escaped as `ls -b` shows it, in the
// folder's line and the photo's; the report keeps the name's own bytes.
TEST(ControlBytesInNames, StayOnOneLogLineAndExactInTheReport) {
  testing::TempDir tree;
  const fs::path folder = tree.path() / "photos" / "f\td";
  const fs::path photo = folder / "a\nb.jpg";
  PutPhoto(photo, testing::JpegBytes(testing::MakePattern(2000, 1500)));
  const std::string root = tree.path() / "photos";
  const std::string log = tree.path() / "run.log", report = tree.path() / "run.jsonl";
  ASSERT_EQ(testing::RunCli({"-r", "-s", "0.5", "--report", report, root}, log), 0);

  const std::string shown_folder = root + "/f\\td";
  const std::string done = "[DONE] " + shown_folder + "/a\\nb.jpg, 2000, 1500 => 1000, 750, ";
  int folder_lines = 0, photo_lines = 0, lines_naming_b = 0;
  for (const std::string& line : testing::FileLines(log)) {
    folder_lines += line == shown_folder;
    photo_lines += line.rfind(done, 0) == 0;
    lines_naming_b += line.find("b.jpg") != std::string::npos;
  }
  EXPECT_EQ(folder_lines, 1);
  EXPECT_EQ(photo_lines, 1);
  EXPECT_EQ(lines_naming_b, 1) << "the photo's line was split";
  const auto records = PhotoRecords(report);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.begin()->first, photo.string());
  EXPECT_EQ(records.begin()->second["outcome"], "DONE");
}

}  // namespace
}  // namespace shrinkwell
