// A run's log rows as values, and the one line each front shows for them.
#include "log_row.h"

#include <gtest/gtest.h>

#include "photo_outcome.h"

namespace shrinkwell {
namespace {

TEST(LogRowTest, EachMakerSetsItsKindAndField) {
  const LogRow check = LogRow::Check("Scale must be positive");
  EXPECT_EQ(check.kind, LogRowKind::kCheck);
  EXPECT_EQ(check.text, "Scale must be positive");
  const LogRow folder = LogRow::Folder("/p/a\tb");
  EXPECT_EQ(folder.kind, LogRowKind::kFolder);
  EXPECT_EQ(folder.path, "/p/a\tb");  // as the walk met it: control bytes kept
  PhotoOutcome outcome;
  outcome.path = "/p/x.jpg";
  const LogRow photo = LogRow::Photo(outcome);
  EXPECT_EQ(photo.kind, LogRowKind::kPhoto);
  EXPECT_EQ(photo.photo.path, "/p/x.jpg");
}

TEST(LogRowTest, LinesAsTheRunLogShowsThem) {
  EXPECT_EQ(FormatLogLine(LogRow::Check("a\nb")), "a\nb");  // the check's own text
  EXPECT_EQ(FormatLogLine(LogRow::Folder("/p/a\tb")), "/p/a\\tb");
  EXPECT_EQ(FormatLogLine(LogRow::Folder("/p/plain")), "/p/plain");
  PhotoOutcome outcome;
  outcome.status = PhotoStatus::kPassed;
  outcome.path = "/p/\x1b.jpg";
  outcome.width = 3;
  outcome.height = 2;
  EXPECT_EQ(FormatLogLine(LogRow::Photo(outcome)), FormatOutcomeLine(outcome));
  EXPECT_EQ(FormatLogLine(LogRow::Photo(outcome)), "[PASS] /p/\\033.jpg, 3, 2");
}

}  // namespace
}  // namespace shrinkwell
