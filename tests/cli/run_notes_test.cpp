// What the tool says on standard error: a note per failed photo with the reason held back
// beyond its limit, why settings were refused, the hint when nothing was found and the
// end summary.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "run_notes.h"

namespace shrinkwell::cli {
namespace {

using Lines = std::vector<std::string>;

PhotoOutcome Outcome(PhotoStatus status, const std::string& path, const std::string& detail) {
  PhotoOutcome outcome;
  outcome.status = status;
  outcome.path = path;
  outcome.detail = detail;
  return outcome;
}

TEST(FailureNotes, OneNotePerFailedPhotoWithItsReason) {
  FailureNotes notes;
  EXPECT_EQ(notes.Note(Outcome(PhotoStatus::kReadFailed, "/p/a.jpg", "Premature end of JPEG file")),
            "shrinkwell-cli: /p/a.jpg: Premature end of JPEG file");
  EXPECT_EQ(notes.Note(Outcome(PhotoStatus::kSaveFailed, "/p/b\n.jpg",
                               "create temporary file: Permission denied")),
            "shrinkwell-cli: /p/b\\n.jpg: create temporary file: Permission denied");
  EXPECT_EQ(notes.Note(Outcome(PhotoStatus::kSaveFailed, "/p/c.jpg", "")),
            "shrinkwell-cli: /p/c.jpg: cannot be saved");
  EXPECT_EQ(notes.Note(Outcome(PhotoStatus::kDone, "/p/d.jpg", "")), "");
  EXPECT_EQ(notes.Note(Outcome(PhotoStatus::kPassed, "/p/e.jpg", "")), "");
  EXPECT_EQ(notes.HeldBack(), Lines{});
}

// A photo passed by gets a note only when its output could not carry a part of it or could
// not be made within the size limit.
struct PassCase {
  std::string name;
  PassReason reason;
  std::string detail;
  std::string note;
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class PassNoteTest : public testing::TestWithParam<PassCase> {};

TEST_P(PassNoteTest, SaysWhyOnlyForWhatWasLeftUndone) {
  PhotoOutcome outcome = Outcome(PhotoStatus::kPassed, "/p/m\t.jpg", GetParam().detail);
  outcome.pass_reason = GetParam().reason;
  FailureNotes notes;
  EXPECT_EQ(notes.Note(outcome), GetParam().note);
}

const std::string kMotionWebp =
    "it is a Motion Photo and a WebP output cannot carry its video; --drop-motion drops the "
    "video";

const std::string kOverLimit =
    "it cannot be made 500.0 KB or smaller at 4000x3000: the smallest result, at quality 40, "
    "is 612.3 KB";

INSTANTIATE_TEST_SUITE_P(
    Cli, PassNoteTest,
    testing::Values(
        PassCase{"CannotCarry", PassReason::kCannotCarry, kMotionWebp,
                 "shrinkwell-cli: /p/m\\t.jpg: passed by: " + kMotionWebp},
        PassCase{"CannotCarryWithoutDetail", PassReason::kCannotCarry, "",
                 "shrinkwell-cli: /p/m\\t.jpg: passed by: its output cannot carry a part of it"},
        PassCase{"OverSizeLimit", PassReason::kOverSizeLimit, kOverLimit,
                 "shrinkwell-cli: /p/m\\t.jpg: passed by: " + kOverLimit},
        PassCase{"OverSizeLimitWithoutDetail", PassReason::kOverSizeLimit, "",
                 "shrinkwell-cli: /p/m\\t.jpg: passed by: no output within the size limit"},
        PassCase{"UnderThreshold", PassReason::kUnderThreshold, "", ""},
        PassCase{"OurOutput", PassReason::kOurOutput, "", ""},
        PassCase{"UpToDate", PassReason::kUpToDate, "", ""},
        PassCase{"NotSmaller", PassReason::kNotSmaller, "", ""}),
    [](const testing::TestParamInfo<PassCase>& info) { return info.param.name; });

// Passes by for one reason are held back beyond the limit as failures are, apart from a
// failure whose words happen to be the same.
TEST(FailureNotes, PassesByAreHeldBackByTheirOwnReason) {
  FailureNotes notes;
  int written = 0;
  for (int i = 0; i < kNotesPerReason + 2; ++i) {
    PhotoOutcome passed = Outcome(PhotoStatus::kPassed, "/m" + std::to_string(i), kMotionWebp);
    passed.pass_reason = PassReason::kCannotCarry;
    written += !notes.Note(passed).empty();
  }
  EXPECT_EQ(notes.Note(Outcome(PhotoStatus::kSaveFailed, "/s", kMotionWebp)),
            "shrinkwell-cli: /s: " + kMotionWebp);
  EXPECT_EQ(written, kNotesPerReason);
  EXPECT_EQ(notes.HeldBack(),
            Lines{"shrinkwell-cli: ... and 2 more photos: passed by: " + kMotionWebp});
}

TEST(FailureNotes, AReasonBeyondItsLimitIsSummedUpAtTheEnd) {
  FailureNotes notes;
  const std::string truncated = "Premature end of JPEG file";
  int written = 0;
  for (int i = 0; i < kNotesPerReason + 3; ++i) {
    written +=
        !notes.Note(Outcome(PhotoStatus::kReadFailed, "/t" + std::to_string(i), truncated)).empty();
    if (i == 0) {  // another reason keeps its own notes
      EXPECT_NE(notes.Note(Outcome(PhotoStatus::kSaveFailed, "/s", "No space left on device")), "");
    }
  }
  written += !notes.Note(Outcome(PhotoStatus::kReadFailed, "/one", "file too large")).empty();
  written += !notes.Note(Outcome(PhotoStatus::kReadFailed, "/two", "file too large")).empty();
  EXPECT_EQ(written, kNotesPerReason + 2);
  EXPECT_EQ(notes.HeldBack(), Lines{"shrinkwell-cli: ... and 3 more photos: " + truncated});
}

TEST(FailureNotes, OneMorePhotoIsSingular) {
  FailureNotes notes;
  for (int i = 0; i <= kNotesPerReason; ++i) {
    notes.Note(Outcome(PhotoStatus::kReadFailed, "/x", "not an image format we read"));
  }
  EXPECT_EQ(notes.HeldBack(),
            Lines{"shrinkwell-cli: ... and 1 more photo: not an image format we read"});
}

struct RefusalCase {
  std::string name;
  std::string folder;
  float scale;
  int threshold;
  std::string note;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalNoteTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalNoteTest, NamesWhatTheCheckRefused) {
  ShrinkSettings settings;
  settings.m_strFolder = GetParam().folder;
  settings.m_fScale = GetParam().scale;
  settings.m_nSideThreshold = GetParam().threshold;
  EXPECT_EQ(RefusalNote(settings), "shrinkwell-cli: " + GetParam().note);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, RefusalNoteTest,
    testing::Values(RefusalCase{"NoFolder", "", 1.5f, 5, "FOLDER is empty: no folder chosen"},
                    RefusalCase{"ScaleLarge", "/p", 1.5f, 2000,
                                "--scale 1.5 is refused: the scale is from 0.05 to 1.0"},
                    RefusalCase{"ScaleSmall", "/p", 0.04f, 2000,
                                "--scale 0.04 is refused: the scale is from 0.05 to 1.0"},
                    RefusalCase{"ScaleBeforeThreshold", "/p", 1.01f, 999,
                                "--scale 1.01 is refused: the scale is from 0.05 to 1.0"},
                    RefusalCase{"Threshold", "/p", 0.05f, 999,
                                "--threshold 999 is refused: the threshold is at least 1000"},
                    RefusalCase{"ThresholdNegative", "/p", 1.0f, -5,
                                "--threshold -5 is refused: the threshold is at least 1000"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(NothingFoundHint, SaysWhatWhereAndAboutSubfolders) {
  ShrinkSettings settings;
  settings.m_strFolder = "/p";
  const std::string start = "shrinkwell-cli: no photo found: no file in /p";
  EXPECT_EQ(NothingFoundHint(settings, false), start + " ends in .jpg|.png|.jpeg");
  EXPECT_EQ(NothingFoundHint(settings, true),
            start + " ends in .jpg|.png|.jpeg; it has subfolders, which -r walks");
  settings.m_bRecursive = 1;
  settings.m_strExtensions = "";
  settings.m_nShardIndex = 1;
  settings.m_nShardCount = 4;
  EXPECT_EQ(NothingFoundHint(settings, true),
            start + " or its subfolders ends in .jpg in shard 1/4");
}

TEST(EndSummary, CountsTimeAndWhatTheSavingMeans) {
  ShrinkSettings beside;
  RunCounts counts{3, 2, 1, 1, 0};
  const std::string note =
      "shrinkwell-cli: the photos are kept: the saved total is what replacing them with the "
      "outputs beside them would save";
  EXPECT_EQ(EndSummary(beside, counts, 65.0, false),
            (Lines{"shrinkwell-cli: 3 done, 2 passed, 2 failed in 1m05s", note}));
  counts.unreadable_folders = 2;
  EXPECT_EQ(
      EndSummary(beside, counts, 4.0, true),
      (Lines{"shrinkwell-cli: stopped: 3 done, 2 passed, 2 failed, 2 folders not opened in 4s",
             note}));
  ShrinkSettings overwrite;
  overwrite.m_bOverwrite = 1;
  EXPECT_EQ(EndSummary(overwrite, counts, 4.0, false).size(), 1u);
  ShrinkSettings output;
  output.m_strOutputFolder = "/out";
  EXPECT_EQ(EndSummary(output, counts, 4.0, false).size(), 1u);
  EXPECT_EQ(EndSummary(beside, RunCounts{0, 1, 0, 0, 1}, 0.2, false),
            Lines{"shrinkwell-cli: 0 done, 1 passed, 0 failed, 1 folder not opened in 0s"});
}

// A second run over a folder of 26 photos with 24 outputs beside them: 26 photos passed by,
// and the earlier work said apart with what makes it again.
TEST(EndSummary, CountsPhotosAndEarlierOutputsApart) {
  ShrinkSettings beside;
  RunCounts counts;
  counts.passed = 50;
  counts.up_to_date = 24;
  counts.earlier_outputs = 24;
  EXPECT_EQ(EndSummary(beside, counts, 1.0, false),
            (Lines{"shrinkwell-cli: 0 done, 26 passed, 0 failed in 1s",
                   "shrinkwell-cli: 24 outputs up to date: made from the photo as it is, by the "
                   "same choices (--reshrink makes them again)",
                   "shrinkwell-cli: 24 outputs of earlier runs beside the photos passed by, not "
                   "counted as photos"}));
  RunCounts in_place;
  in_place.done = 1;
  in_place.passed = 25;
  in_place.shrunk_before = 1;
  ShrinkSettings output;
  output.m_strOutputFolder = "/out";
  EXPECT_EQ(EndSummary(output, in_place, 1.0, false),
            (Lines{"shrinkwell-cli: 1 done, 25 passed, 0 failed in 1s",
                   "shrinkwell-cli: 1 photo shrunk before by this program: --reshrink shrinks "
                   "them again"}));
}

}  // namespace
}  // namespace shrinkwell::cli
