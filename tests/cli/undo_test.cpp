// --undo against the real tool: a run with --overwrite --trash, and runs that wrote beside
// the photos or under -o, undone from their reports. Every original comes back
// byte-identical with its times and leaves the Trash, other Trash entries stay; outputs go,
// and the folders made for them; a photo edited since, an output the user replaced, an entry
// gone from the Trash are left with their lines; a dry run and a second undo change nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "cli_process.h"
#include "fixture_images.h"
#include "trash_fixture.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 6;

// Bytes, mode and modification time of every file under `root`, and its folders.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  if (!fs::exists(root)) return entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat info {};
    EXPECT_EQ(::lstat(entry.path().c_str(), &info), 0);
    std::string state = "folder";
    if (S_ISREG(info.st_mode)) {
      const auto bytes = testing::ReadBytes(entry.path());
      state = std::to_string(info.st_mode) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
              std::to_string(info.st_mtim.tv_nsec) + " " + std::string(bytes.begin(), bytes.end());
    }
    entries[fs::relative(entry.path(), root)] = state;
  }
  return entries;
}

// Photos in three folders, each with times of its own.
void MakeTree(const fs::path& root) {
  for (int i = 0; i < kPhotos; ++i) {
    const fs::path path = root / ("f" + std::to_string(i % 3)) / ("p" + std::to_string(i) + ".jpg");
    fs::create_directories(path.parent_path());
    testing::WriteBytes(path, testing::JpegBytes(testing::MakePattern(2000 + 16 * i, 1500, i)));
    const struct timespec times[2] = {{1500000000 + i, 7}, {1600000000 + i, 100 + i}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
}

// The lines of the undo's log that begin with `tag`.
int Count(const std::vector<std::string>& lines, const std::string& tag) {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.starts_with(tag); }));
}

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_ = dir_.path() / "photos";
    MakeTree(tree_);
  }
  int Run(std::vector<std::string> args) {
    args.push_back(tree_);
    return testing::RunCli(args, dir_.path() / "run.log");
  }
  int Undo(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--undo", report_};
    args.insert(args.end(), extra.begin(), extra.end());
    const int status = testing::RunCli(args, log_);
    lines_ = testing::FileLines(log_);
    return status;
  }
  fs::path Photo(int i) const {
    return tree_ / ("f" + std::to_string(i % 3)) / ("p" + std::to_string(i) + ".jpg");
  }

  testing::TempDir dir_;
  testing::TestHome home_{dir_.path()};
  fs::path tree_;
  std::string report_ = dir_.path() / "report.jsonl";
  std::string log_ = dir_.path() / "undo.log";
  std::vector<std::string> lines_;
};

TEST_F(UndoTest, EveryOriginalBackFromTheTrashWithItsTimesAndOtherEntriesStay) {
  // Another program's entry, there before the run.
  fs::create_directories(home_.trash() / "files");
  fs::create_directories(home_.trash() / "info");
  testing::WriteBytes(home_.trash() / "files" / "p0.jpg", {'o', 't', 'h', 'e', 'r'});
  std::ofstream(home_.trash() / "info" / "p0.jpg.trashinfo")
      << "[Trash Info]\nPath=/elsewhere/p0.jpg\nDeletionDate=2020-01-01T00:00:00\n";
  const auto trash_before = Snapshot(home_.trash());
  const auto before = Snapshot(tree_);
  ASSERT_EQ(Run({"-q", "-r", "-s", "0.5", "--overwrite", "--trash", "--report", report_}), 0);
  const auto after_run = Snapshot(tree_);
  ASSERT_NE(after_run, before);
  const auto trash_after_run = Snapshot(home_.trash());

  EXPECT_EQ(Undo({"--dry-run"}), 0);
  EXPECT_EQ(Count(lines_, "[RESTORED] "), kPhotos);
  EXPECT_EQ(Snapshot(tree_), after_run) << "a dry run changes nothing";
  EXPECT_EQ(Snapshot(home_.trash()), trash_after_run);

  EXPECT_EQ(Undo(), 0);
  EXPECT_EQ(Count(lines_, "[RESTORED] "), kPhotos);
  EXPECT_EQ(lines_.back(), "undo: 6 restored, 0 removed, 0 left, 0 failed");
  EXPECT_EQ(Snapshot(tree_), before);
  EXPECT_EQ(Snapshot(home_.trash()), trash_before) << "only the run's entries leave the Trash";

  EXPECT_EQ(Undo(), 0);
  EXPECT_EQ(Count(lines_, "[LEFT] "), kPhotos);
  EXPECT_EQ(lines_.back(), "undo: 0 restored, 0 removed, 6 left (6 undone before), 0 failed");
  EXPECT_EQ(Snapshot(tree_), before);
  EXPECT_EQ(Snapshot(home_.trash()), trash_before);
}

TEST_F(UndoTest, OutputsAndTheFoldersMadeForThemAreRemoved) {
  const fs::path out = dir_.path() / "out";
  fs::create_directories(out / "f0");  // there before the run, and empty: it stays
  fs::create_directories(out / "kept");
  const auto out_before = Snapshot(out);
  const auto before = Snapshot(tree_);
  ASSERT_EQ(Run({"-q", "-r", "-s", "0.5", "-o", (out / "new" / "deep").string(), "--report",
                 report_}),
            0);
  ASSERT_EQ(Undo(), 0);
  EXPECT_EQ(Count(lines_, "[REMOVED] "), kPhotos);
  EXPECT_EQ(Snapshot(out), out_before);
  EXPECT_EQ(Snapshot(tree_), before);

  // Beside the photos, into folders that were there.
  ASSERT_EQ(Run({"-q", "-r", "-s", "0.5", "--report", report_}), 0);
  ASSERT_EQ(Undo(), 0);
  EXPECT_EQ(Count(lines_, "[REMOVED] "), kPhotos);
  EXPECT_EQ(Snapshot(tree_), before);
}

TEST_F(UndoTest, WhatChangedSinceTheRunIsLeftWithItsLine) {
  ASSERT_EQ(Run({"-q", "-r", "-s", "0.5", "--overwrite", "--trash", "--report", report_}), 0);
  // p0 edited after the run; p1's original emptied from the Trash.
  testing::WriteBytes(Photo(0), testing::JpegBytes(testing::MakePattern(1200, 900, 99)));
  const auto edited = testing::ReadBytes(Photo(0));
  std::string emptied;
  for (const auto& entry : testing::TrashEntries(home_.trash())) {
    if (entry.info && entry.info->path == Photo(1).string()) emptied = entry.name;
  }
  ASSERT_FALSE(emptied.empty());
  fs::remove(home_.trash() / "files" / emptied);
  fs::remove(home_.trash() / "info" / (emptied + ".trashinfo"));
  const auto shrunk_p1 = testing::ReadBytes(Photo(1));

  EXPECT_EQ(Undo(), 0);
  EXPECT_EQ(Count(lines_, "[RESTORED] "), kPhotos - 2);
  EXPECT_NE(std::find(lines_.begin(), lines_.end(),
                      "[LEFT] " + Photo(0).string() + ": changed since the run"),
            lines_.end());
  EXPECT_NE(std::find(lines_.begin(), lines_.end(),
                      "[LEFT] " + Photo(1).string() +
                          ": its original is no longer in the Trash: restored or emptied since"),
            lines_.end());
  EXPECT_EQ(testing::ReadBytes(Photo(0)), edited);
  EXPECT_EQ(testing::ReadBytes(Photo(1)), shrunk_p1);
  EXPECT_EQ(testing::TrashEntries(home_.trash()).size(), 1u) << "p0's original stays in the Trash";

  // Beside the photos: an output the user replaced with a file of their own stays.
  ASSERT_EQ(Run({"-q", "-r", "-s", "0.5", "--report", report_}), 0);
  const fs::path replaced = Photo(2).string() + ".small.jpg";
  testing::WriteBytes(replaced, {'m', 'i', 'n', 'e'});
  EXPECT_EQ(Undo(), 0);
  EXPECT_NE(std::find(lines_.begin(), lines_.end(),
                      "[LEFT] " + replaced.string() + ": replaced or changed since the run"),
            lines_.end());
  EXPECT_EQ(testing::ReadBytes(replaced), std::vector<std::uint8_t>({'m', 'i', 'n', 'e'}));
}

TEST_F(UndoTest, AReportWithoutWhatWasWrittenChangesNothing) {
  ASSERT_EQ(Run({"-q", "-r", "-s", "0.5", "--overwrite", "--trash", "--report", report_}), 0);
  // As reports were before they said what was written.
  std::string old_report;
  for (const std::string& line : testing::FileLines(report_)) {
    nlohmann::ordered_json record = nlohmann::ordered_json::parse(line);
    record.erase("undo");
    old_report += record.dump() + "\n";
  }
  std::ofstream(report_, std::ios::trunc) << old_report;
  const auto after_run = Snapshot(tree_);
  const auto trash = Snapshot(home_.trash());
  EXPECT_EQ(Undo(), 0);
  EXPECT_EQ(Count(lines_, "[LEFT] "), kPhotos);
  EXPECT_EQ(Snapshot(tree_), after_run);
  EXPECT_EQ(Snapshot(home_.trash()), trash);
}

}  // namespace
}  // namespace shrinkwell
