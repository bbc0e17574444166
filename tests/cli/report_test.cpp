// The --report file of real runs: every line parses, one photo object per log line, a
// summary last whose total is the sum of the DONE savings and agrees with the closing log
// line; a path that is not UTF-8 is recoverable byte for byte; a run killed at any moment
// leaves only whole lines.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <thread>

#include "cli_process.h"
#include "fixture_images.h"
#include "json_text.h"
#include "report_records.h"
#include "text_format.h"

namespace shrinkwell {
namespace {

using nlohmann::json;

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = dir_ / "photos";
    const std::string sub = folder_ + "/sub";
    ASSERT_EQ(::mkdir(folder_.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    odd_name_ = sub + "/caf\xe9 \xff.jpg";  // Latin-1 and a byte no encoding uses
    testing::WriteBytes(folder_ + "/a.jpg", testing::JpegBytes(testing::MakePattern(2400, 1800)));
    testing::WriteBytes(folder_ + "/b.png", testing::PngBytes(testing::MakePattern(1200, 900),
                                                              {PNG_COLOR_TYPE_RGB, 8}));
    testing::WriteBytes(folder_ + "/x.jpg", {'n', 'o', 't'});
    testing::WriteBytes(odd_name_, testing::JpegBytes(testing::MakePattern(2600, 1700, 3)));
    // Flat colour grows when shrunk with its header: a negative saving, not in the total.
    testing::WriteBytes(
        sub + "/flat.png",
        testing::PngBytes(testing::MakeConstant(2200, 2200, 9, 9, 9), {PNG_COLOR_TYPE_GRAY, 1}));
  }

  testing::TempDir dir_;
  std::string folder_;
  std::string odd_name_;
};

TEST_F(ReportTest, LinesParseAndAddUpToTheTotal) {
  const std::string report = dir_ / "report.jsonl";
  const std::string log = dir_ / "log";
  ASSERT_EQ(
      testing::RunCli({"-r", "-s", "0.5", "-e", ".jpg|.png", "--report", report, folder_}, log), 1);

  const auto lines = testing::FileLines(report);
  ASSERT_GE(lines.size(), 2u);
  std::vector<json> photos;
  for (const auto& line : lines) photos.push_back(json::parse(line));  // throws when invalid
  const json summary = photos.back();
  photos.pop_back();
  ASSERT_EQ(summary["type"], "summary");
  EXPECT_EQ(summary["status"], "completed");

  long long done_savings = 0;
  int done = 0, passed = 0, errors = 0, negative = 0;
  std::set<std::string> paths;
  for (const json& photo : photos) {
    ASSERT_EQ(photo["type"], "photo");
    const std::string outcome = photo["outcome"];
    std::string path = photo["path"];
    if (photo.contains("path_base64")) {
      EXPECT_EQ(photo["path_base64"], cli::Base64(odd_name_));
      path = odd_name_;
    }
    paths.insert(path);
    if (outcome == "DONE") {
      ++done;
      const long long saving = photo["saving_bytes"];
      EXPECT_EQ(saving, photo["old_bytes"].get<long long>() - photo["new_bytes"].get<long long>());
      negative += saving < 0;
      done_savings += std::max(saving, 0LL);
    }
    passed += outcome == "PASS";
    if (outcome == "ERROR") {
      ++errors;
      EXPECT_EQ(photo["error"], "Read");
    }
  }
  EXPECT_EQ(paths,
            (std::set<std::string>{folder_ + "/a.jpg", folder_ + "/b.png", folder_ + "/x.jpg",
                                   odd_name_, folder_ + "/sub/flat.png"}));
  EXPECT_EQ(negative, 1) << "the flat PNG grows";
  EXPECT_EQ(summary["counts"]["DONE"], done);
  EXPECT_EQ(summary["counts"]["PASS"], passed);
  EXPECT_EQ(summary["counts"]["ERROR"], errors);
  EXPECT_EQ(summary["saved_bytes"], done_savings);
  EXPECT_EQ(testing::FileLines(log).back(), FormatSavedText(done_savings / 1024.0));
  EXPECT_EQ(summary["settings"]["scale"], 0.5);
  EXPECT_EQ(summary["settings"]["recursive"], true);
}

TEST_F(ReportTest, RefusedRunEndsWithItsSummary) {
  const std::string report = dir_ / "report.jsonl";
  ASSERT_EQ(testing::RunCli({"-s", "2", "--report", report, folder_}, dir_ / "log"), 2);
  const auto lines = testing::FileLines(report);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(json::parse(lines[0])["status"], "refused");
}

// A photo passed by because its output cannot carry a part of it, or because no output fits
// the size limit, says why, as a failure does; other passes have no words of their own.
TEST(PhotoRecord, NamesThePassReasonAndWhyOnlyWhatCouldNotBeDone) {
  const std::string why = "it is a Motion Photo and a WebP output cannot carry its video";
  const struct {
    PassReason reason;
    const char* name;
    bool detail;
  } cases[] = {{PassReason::kCannotCarry, "cannot_carry", true},
               {PassReason::kOverSizeLimit, "over_size_limit", true},
               {PassReason::kUnderThreshold, "under_threshold", false},
               {PassReason::kNotSmaller, "not_smaller", false}};
  for (const auto& c : cases) {
    PhotoOutcome outcome;
    outcome.status = PhotoStatus::kPassed;
    outcome.path = "/p/a.jpg";
    outcome.pass_reason = c.reason;
    outcome.detail = why;
    const json record = json::parse(cli::PhotoRecord(outcome).dump());
    EXPECT_EQ(record["outcome"], "PASS");
    EXPECT_EQ(record["pass_reason"], c.name);
    EXPECT_EQ(record.contains("error"), false) << c.name;
    EXPECT_EQ(record.value("detail", ""), c.detail ? why : "") << c.name;
  }
}

// What a size limit chose for a written photo, only where it chose something.
TEST(PhotoRecord, NamesTheQualityAndScaleOfASizeLimitOnlyWhenChosen) {
  const struct {
    int quality;
    double scale;
    const char* fields;
  } cases[] = {{0, 0.0, ""}, {62, 0.0, "quality=62 "}, {40, 0.7225, "quality=40 scale=0.7225 "}};
  for (const auto& c : cases) {
    PhotoOutcome outcome;
    outcome.status = PhotoStatus::kDone;
    outcome.path = "/p/a.jpg";
    outcome.quality = c.quality;
    outcome.stepped_scale = c.scale;
    const nlohmann::ordered_json record = cli::PhotoRecord(outcome);
    std::string fields;
    for (const auto& [name, value] : record.items()) {
      if (name == "quality" || name == "scale") fields += name + "=" + value.dump() + " ";
    }
    EXPECT_EQ(fields, c.fields);
  }
}

// The summary names the choices beyond those of every run only when they were made, so that
// the report of a run without them is as it was.
TEST(SummaryRecord, NamesTheLaterChoicesOnlyWhenMade) {
  const auto added = [](const ShrinkSettings& settings) {
    const nlohmann::ordered_json plain = cli::SummaryRecord({ShrinkSettings{}})["settings"];
    const nlohmann::ordered_json summary = cli::SummaryRecord({settings});
    std::string text;
    for (const auto& [name, value] : summary["settings"].items()) {
      if (!plain.contains(name)) text += name + "=" + value.dump() + " ";
    }
    return text;
  };
  const struct {
    void (*change)(ShrinkSettings&);
    const char* names;
  } cases[] = {
      {[](ShrinkSettings&) {}, ""},
      {[](ShrinkSettings& s) { s.m_bDropMotion = true; }, "drop_motion=true "},
      {[](ShrinkSettings& s) { s.m_bDropMotion = s.m_bDropHdr = true; },
       "drop_motion=true drop_hdr=true "},
      {[](ShrinkSettings& s) { s.m_nMaxBytes = 512000; }, "max_bytes=512000 "},
      {[](ShrinkSettings& s) {
         s.m_nMaxBytes = 512000;
         s.m_bMaxSizeShrink = true;
       },
       "max_bytes=512000 max_size_shrink=true "},
      {[](ShrinkSettings& s) { s.m_nLongSide = 1600; }, "long_side=1600 "},
      {[](ShrinkSettings& s) {
         s.m_nFitWidth = 1920;
         s.m_nFitHeight = 1080;
       },
       "fit=\"1920x1080\" "},
  };
  for (const auto& c : cases) {
    ShrinkSettings settings;
    c.change(settings);
    EXPECT_EQ(added(settings), c.names);
  }
}

TEST(ReportKilled, LeavesWholeLinesOnly) {
  testing::TempDir dir;
  for (int i = 0; i < 24; ++i) {
    testing::WriteBytes(dir / ("p" + std::to_string(i) + ".jpg"),
                        testing::JpegBytes(testing::MakePattern(2000 + i * 8, 1500, i)));
  }
  const std::string report = dir / "report.jsonl";
  std::mt19937 random(2024);
  for (int round = 0; round < 8; ++round) {
    const int pid = testing::StartCli(
        {"-q", "-s", "0.5", "--reshrink", "--report", report, dir.path()}, "/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 600));
    ::kill(pid, SIGKILL);
    testing::WaitCli(pid);
    const auto bytes = testing::ReadBytes(report);
    if (!bytes.empty()) EXPECT_EQ(bytes.back(), '\n') << "round " << round;
    for (const auto& line : testing::FileLines(report)) EXPECT_NO_THROW(json::parse(line)) << line;
  }
}

}  // namespace
}  // namespace shrinkwell
