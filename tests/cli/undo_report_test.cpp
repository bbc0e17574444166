// Reading a report for --undo: the record of what was written read back as it was put (a
// path that is not UTF-8 included), the parts of a watch's report by the span of time asked,
// a dry run's part passed over, and the times --since and --until take.
#include <gtest/gtest.h>

#include <fstream>

#include "fixture_images.h"
#include "json_text.h"
#include "undo_record_json.h"
#include "undo_report.h"

namespace shrinkwell::cli {
namespace {

WriteRecord SampleRecord(std::int64_t at) {
  WriteRecord record;
  record.root = "/photos/\xff-bytes";
  record.output = {2049, 77, 1000, 1700000000, 5};
  record.trashed = TrashedOriginal{"/home/me/.local/share/Trash", "IMG_1.2.jpg",
                                   {2049, 76, 5000, 1600000000, 999999999}};
  record.made_folders = {"/out/\xfe", "/out/\xfe/b"};
  record.written_at = at;
  return record;
}

std::string PhotoLine(const std::string& name, std::int64_t at) {
  nlohmann::ordered_json line = {{"type", "photo"}, {"path", "/photos/" + name},
                                 {"outcome", "DONE"}, {"output_path", "/photos/" + name}};
  line["undo"] = UndoRecordJson(SampleRecord(at));
  return JsonLine(line);
}

std::string SummaryLine(bool dry_run) {
  return JsonLine({{"type", "summary"}, {"settings", {{"dry_run", dry_run}}}});
}

TEST(UndoRecordJson, ReadsBackWhatItWrote) {
  const WriteRecord record = SampleRecord(1714571415);
  const auto json = nlohmann::json::parse(JsonLine(UndoRecordJson(record)));
  const auto back = UndoRecordFromJson(json);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->root, record.root);
  EXPECT_EQ(back->output, record.output);
  EXPECT_EQ(back->trashed->entry, record.trashed->entry);
  EXPECT_EQ(back->trashed->file, record.trashed->file);
  EXPECT_EQ(back->made_folders, record.made_folders);
  EXPECT_EQ(back->written_at, record.written_at);
  // An entry name that would lead out of files/ is no record.
  auto bad = json;
  bad["trash_entry"] = "../x";
  EXPECT_FALSE(UndoRecordFromJson(bad).has_value());
}

TEST(UndoReport, TakesTheSpanAskedAndPassesOverADryRun) {
  testing::TempDir dir;
  const std::string path = dir.path() / "watch.jsonl";
  std::ofstream(path) << PhotoLine("a.jpg", 1000) << PhotoLine("b.jpg", 2000) << SummaryLine(false)
                      << PhotoLine("dry.jpg", 2500) << SummaryLine(true)
                      << "{\"type\":\"photo\",\"path\":\"/photos/pass.jpg\",\"outcome\":\"PASS\"}\n"
                      << PhotoLine("c.jpg", 3000) << "{\"type\":\"pho";  // killed mid-line
  struct Case {
    UndoSpan span;
    std::vector<std::string> photos;
  };
  const Case cases[] = {
      {{}, {"a.jpg", "b.jpg", "c.jpg"}},
      {{2000, std::nullopt}, {"b.jpg", "c.jpg"}},
      {{std::nullopt, 2000}, {"a.jpg"}},
      {{1500, 3000}, {"b.jpg"}},
  };
  for (const Case& c : cases) {
    UndoReport report;
    std::string error;
    ASSERT_TRUE(ReadUndoReport(path, c.span, report, error)) << error;
    std::vector<std::string> photos;
    for (const UndoEntry& entry : report.entries) photos.push_back(entry.photo_path.substr(8));
    EXPECT_EQ(photos, c.photos);
    EXPECT_EQ(report.unreadable_lines, 1);
  }
  UndoReport report;
  std::string error;
  EXPECT_FALSE(ReadUndoReport(dir.path() / "missing.jsonl", {}, report, error));
  EXPECT_NE(error.find("cannot read the report"), std::string::npos);
}

TEST(UndoTime, TakesTheFormsItNames) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"2024-05-01", 1714521600},          {"2024-05-01 14:30", 1714573800},
      {"2024-05-01T14:30:15", 1714573815}, {"2024-05-01T14:30:15Z", 1714573815},
      {"@1714571415", 1714571415},         {"yesterday", std::nullopt},
      {"2024-05-01 14", std::nullopt},     {"@", std::nullopt},
      {"@12x", std::nullopt},
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(ParseUndoTime(text), seconds) << text;
}

}  // namespace
}  // namespace shrinkwell::cli
