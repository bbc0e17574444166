// The undo of one photo (an UndoEntry, judged into an UndoStep): its output removed or its
// original put back from the Trash, only where what stands there is exactly what the run
// wrote; a second undo finds it done; the folders the run made removed when empty.
#include "undo/undo_photo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "photo/photo_location.h"
#include "photo/shrink_photo.h"
#include "recording_report.h"
#include "run/shrink_run.h"
#include "shrink_settings.h"
#include "trash_fixture.h"
#include "undo/undo_entry.h"
#include "undo/undo_places.h"

namespace shrinkwell {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// The entries a run over `settings` leaves for its undo.
std::vector<UndoEntry> RunFor(const ShrinkSettings& settings) {
  testing::RecordingReport report;
  ShrinkRun(settings, report, 1).WalkFolder(settings.m_strFolder);
  std::vector<UndoEntry> entries;
  for (const PhotoOutcome& o : report.outcomes()) {
    if (o.written) entries.push_back({o.path, o.output_path, o.written});
  }
  return entries;
}

struct Undone {
  UndoStep step;
  std::vector<PendingRestore> pending;
  std::vector<MadeFolder> made;
};

Undone Undo(const UndoEntry& entry, bool dry_run, UndoPlaces& places) {
  Undone u;
  u.step = UndoPhoto(entry, dry_run, places, u.pending, u.made);
  return u;
}

class UndoPhotoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_);
    photo_ = testing::JpegBytes(testing::MakePattern(2400, 1800));
    testing::WriteBytes(root_ + "/a.jpg", photo_);
    settings_.m_strFolder = root_;
    settings_.m_fScale = 0.5f;
  }
  TempDir dir_;
  std::string root_ = dir_ / "photos";
  std::vector<std::uint8_t> photo_;
  ShrinkSettings settings_;
};

TEST_F(UndoPhotoTest, RemovesTheOutputOnceAndOnlyAsItWasWritten) {
  const std::vector<UndoEntry> entries = RunFor(settings_);
  ASSERT_EQ(entries.size(), 1u);
  const std::string output = entries[0].output_path;
  ASSERT_TRUE(fs::exists(output));
  UndoPlaces places;
  EXPECT_EQ(Undo(entries[0], true, places).step.action, UndoAction::kRemoved);
  EXPECT_TRUE(fs::exists(output));  // a dry run only judges
  const Undone done = Undo(entries[0], false, places);
  EXPECT_EQ(done.step.action, UndoAction::kRemoved);
  EXPECT_EQ(done.step.path, output);
  EXPECT_FALSE(fs::exists(output));
  EXPECT_EQ(testing::ReadBytes(root_ + "/a.jpg"), photo_);  // the photo untouched
  const Undone again = Undo(entries[0], false, places);
  EXPECT_EQ(again.step.action, UndoAction::kAlready);
  EXPECT_FALSE(again.step.why.empty());
}

TEST_F(UndoPhotoTest, AnOutputChangedSinceTheRunIsLeft) {
  const std::vector<UndoEntry> entries = RunFor(settings_);
  ASSERT_EQ(entries.size(), 1u);
  testing::WriteBytes(entries[0].output_path, {1, 2, 3});  // the user's own file now
  UndoPlaces places;
  const Undone left = Undo(entries[0], false, places);
  EXPECT_EQ(left.step.action, UndoAction::kLeft);
  EXPECT_EQ(left.step.why, "replaced or changed since the run");
  EXPECT_TRUE(fs::exists(entries[0].output_path));
  // A report written before runs kept what they wrote: never restorable.
  UndoEntry old = entries[0];
  old.record.reset();
  EXPECT_EQ(Undo(old, false, places).step.action, UndoAction::kLeft);
}

TEST_F(UndoPhotoTest, PutsTheOriginalBackFromTheTrash) {
  const testing::TestHome home(dir_.path());
  settings_.m_bOverwrite = 1;
  settings_.m_bTrash = true;
  const std::vector<UndoEntry> entries = RunFor(settings_);
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_TRUE(entries[0].record->trashed.has_value());
  ASSERT_NE(testing::ReadBytes(root_ + "/a.jpg"), photo_);  // shrunk over the photo
  UndoPlaces places;
  Undone restored = Undo(entries[0], false, places);
  EXPECT_EQ(restored.step.action, UndoAction::kRestored) << restored.step.why;
  EXPECT_EQ(testing::ReadBytes(root_ + "/a.jpg"), photo_);
  std::string error;
  EXPECT_TRUE(FinishRestores(restored.pending, error)) << error;
  EXPECT_TRUE(testing::TrashEntries(home.trash()).empty());  // its .trashinfo gone too
  EXPECT_EQ(Undo(entries[0], false, places).step.action, UndoAction::kAlready);
}

TEST_F(UndoPhotoTest, FoldersTheRunMadeGoWhenEmpty) {
  fs::create_directories(root_ + "/x/y");
  testing::WriteBytes(root_ + "/x/y/b.jpg", photo_);
  settings_.m_bRecursive = 1;
  settings_.m_strOutputFolder = dir_ / "out";
  const std::vector<UndoEntry> entries = RunFor(settings_);
  ASSERT_EQ(entries.size(), 2u);
  UndoPlaces places;
  std::vector<PendingRestore> pending;
  std::vector<MadeFolder> made;
  for (const UndoEntry& entry : entries) {
    EXPECT_EQ(UndoPhoto(entry, false, places, pending, made).action, UndoAction::kRemoved);
  }
  ASSERT_FALSE(made.empty());
  testing::Touch(dir_ / "out/keep.txt");  // the user's file keeps the output folder
  RemoveEmptyFolders(made, places);
  EXPECT_FALSE(fs::exists(dir_.path() / "out/x"));
  EXPECT_TRUE(fs::exists(dir_.path() / "out/keep.txt"));
}

}  // namespace
}  // namespace shrinkwell
