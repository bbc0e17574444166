// What became of one photo: the saving it counts, the earlier work it is, and its log line.
#include "photo_outcome.h"

#include <gtest/gtest.h>

#include <string>

namespace shrinkwell {
namespace {

PhotoOutcome Outcome(PhotoStatus status, double old_kb, double new_kb) {
  PhotoOutcome o;
  o.status = status;
  o.path = "/p/a.jpg";
  o.old_kb = old_kb;
  o.new_kb = new_kb;
  return o;
}

struct SavingCase {
  const char* name;
  PhotoOutcome outcome;
  double saving;
  double tally;
};

void PrintTo(const SavingCase& c, std::ostream* os) { *os << c.name; }

class PhotoOutcomeSavingTest : public ::testing::TestWithParam<SavingCase> {};

TEST_P(PhotoOutcomeSavingTest, CountsOnlyWhatWasSaved) {
  EXPECT_DOUBLE_EQ(GetParam().outcome.SavingKB(), GetParam().saving);
  EXPECT_DOUBLE_EQ(GetParam().outcome.TallyKB(), GetParam().tally);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, PhotoOutcomeSavingTest,
    ::testing::Values(
        SavingCase{"DoneSmaller", Outcome(PhotoStatus::kDone, 100.0, 40.0), 60.0, 60.0},
        SavingCase{"DoneLarger", Outcome(PhotoStatus::kDone, 40.0, 100.0), -60.0, 0.0},
        SavingCase{"NewSizeUnknown", Outcome(PhotoStatus::kDone, 40.0, kSizeUnknown), 0.0, 0.0},
        SavingCase{"OldSizeUnknown", Outcome(PhotoStatus::kDone, kSizeUnknown, 4.0), 0.0, 0.0},
        SavingCase{"PassedNotTallied", Outcome(PhotoStatus::kPassed, 100.0, 40.0), 60.0, 0.0},
        SavingCase{"SaveFailedNotTallied", Outcome(PhotoStatus::kSaveFailed, 9.0, 1.0), 8.0,
                   0.0}),
    [](const ::testing::TestParamInfo<SavingCase>& info) { return info.param.name; });

struct EarlierCase {
  const char* name;
  PhotoStatus status;
  PassReason reason;
  const char* path;
  EarlierWork work;
};

void PrintTo(const EarlierCase& c, std::ostream* os) { *os << c.name; }

class EarlierWorkOfTest : public ::testing::TestWithParam<EarlierCase> {};

TEST_P(EarlierWorkOfTest, SortsWhatEarlierRunsLeft) {
  PhotoOutcome o;
  o.status = GetParam().status;
  o.pass_reason = GetParam().reason;
  o.path = GetParam().path;
  EXPECT_EQ(EarlierWorkOf(o), GetParam().work);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, EarlierWorkOfTest,
    ::testing::Values(
        EarlierCase{"UpToDate", PhotoStatus::kPassed, PassReason::kUpToDate, "/p/a.jpg",
                    EarlierWork::kUpToDate},
        EarlierCase{"OutputBesideItsPhoto", PhotoStatus::kPassed, PassReason::kOurOutput,
                    "/p/a.jpg.small.jpg", EarlierWork::kEarlierOutput},
        EarlierCase{"OwnOutputShrunkOverItself", PhotoStatus::kPassed, PassReason::kOurOutput,
                    "/p/a.jpg", EarlierWork::kShrunkBefore},
        // Named like an output only in a folder's name, or with a further dot, or with
        // nothing after ".small.": none is an output beside its photo.
        EarlierCase{"SmallInTheFolderName", PhotoStatus::kPassed, PassReason::kOurOutput,
                    "/p/x.small.d/a.jpg", EarlierWork::kShrunkBefore},
        EarlierCase{"DotAfterSmall", PhotoStatus::kPassed, PassReason::kOurOutput,
                    "/p/a.small.b.jpg", EarlierWork::kShrunkBefore},
        EarlierCase{"NothingAfterSmall", PhotoStatus::kPassed, PassReason::kOurOutput,
                    "/p/a.small.", EarlierWork::kShrunkBefore},
        EarlierCase{"NameStartsWithSmall", PhotoStatus::kPassed, PassReason::kOurOutput,
                    "/p/.small.jpg", EarlierWork::kShrunkBefore},
        EarlierCase{"UnderThreshold", PhotoStatus::kPassed, PassReason::kUnderThreshold,
                    "/p/a.small.jpg", EarlierWork::kNone},
        EarlierCase{"Done", PhotoStatus::kDone, PassReason::kUpToDate, "/p/a.jpg",
                    EarlierWork::kNone}),
    [](const ::testing::TestParamInfo<EarlierCase>& info) { return info.param.name; });

struct LineCase {
  const char* name;
  PhotoOutcome outcome;
  std::string line;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

PhotoOutcome Sides(PhotoOutcome o, int w, int h, int nw, int nh) {
  o.width = w;
  o.height = h;
  o.new_width = nw;
  o.new_height = nh;
  return o;
}

class FormatOutcomeLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(FormatOutcomeLineTest, WordsTheLogLine) {
  EXPECT_EQ(FormatOutcomeLine(GetParam().outcome), GetParam().line);
}

PhotoOutcome WithPath(PhotoOutcome o, std::string path) {
  o.path = std::move(path);
  return o;
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, FormatOutcomeLineTest,
    ::testing::Values(
        LineCase{"ReadFailed", Outcome(PhotoStatus::kReadFailed, 1, 1),
                 "[ERROR] /p/a.jpg Can not Read!"},
        LineCase{"SaveFailed", Outcome(PhotoStatus::kSaveFailed, 1, 1),
                 "[ERROR] /p/a.jpg Can not Save!"},
        LineCase{"Passed", Sides(Outcome(PhotoStatus::kPassed, 1, 1), 640, 480, 0, 0),
                 "[PASS] /p/a.jpg, 640, 480"},
        LineCase{"Done", Sides(Outcome(PhotoStatus::kDone, 100.0, 40.0), 640, 480, 320, 240),
                 "[DONE] /p/a.jpg, 640, 480 => 320, 240, 节省: 60.000 KB"},
        LineCase{"DoneLarger", Sides(Outcome(PhotoStatus::kDone, 1.0, 1.5), 8, 6, 4, 3),
                 "[DONE] /p/a.jpg, 8, 6 => 4, 3, 节省: -0.500 KB"},
        // The detail and note never reach the line; a newline in the name stays escaped.
        LineCase{"ControlBytesEscaped",
                 WithPath(Outcome(PhotoStatus::kReadFailed, 1, 1), "/p/a\nb.jpg"),
                 "[ERROR] /p/a\\nb.jpg Can not Read!"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(FormatOutcomeLineTest, DetailAndNoteStayOutOfTheLine) {
  PhotoOutcome o = Outcome(PhotoStatus::kReadFailed, 1, 1);
  const std::string plain = FormatOutcomeLine(o);
  o.detail = "truncated";
  o.note = "no gain map";
  EXPECT_EQ(FormatOutcomeLine(o), plain);
}

}  // namespace
}  // namespace shrinkwell
