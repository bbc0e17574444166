#include "shrink_settings.h"

#include <gtest/gtest.h>

#include "recording_report.h"

namespace shrinkwell {
namespace {

struct CheckCase {
  const char* name;
  std::string folder;
  float scale;
  int threshold;
  bool accepted;
  std::vector<std::string> lines;
};

class CheckShrinkSettingsTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckShrinkSettingsTest, LogsAndDecides) {
  const CheckCase& c = GetParam();
  ShrinkSettings settings;
  settings.m_strFolder = c.folder;
  settings.m_fScale = c.scale;
  settings.m_nSideThreshold = c.threshold;
  testing::RecordingReport log;
  EXPECT_EQ(CheckShrinkSettings(settings, log), c.accepted);
  EXPECT_EQ(log.lines(), c.lines);
}

const std::string kExt = ".jpg|.png|.jpeg";

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckShrinkSettingsTest,
    ::testing::Values(
        CheckCase{"NoFolder", "", 1.0f, 2000, false, {"没有选择文件夹将不进行处理."}},
        CheckCase{"Defaults",
                  "/pics",
                  1.0f,
                  2000,
                  true,
                  {"/pics", kExt, "缩放比例: 1.00, 最小宽_高: 2000, 覆盖: 0, 递归处理子目录: 0",
                   "宽度或高度大于2000, 将进行处理."}},
        CheckCase{"SmallestScale",
                  "/p",
                  0.05f,
                  1000,
                  true,
                  {"/p", kExt, "缩放比例: 0.05, 最小宽_高: 1000, 覆盖: 0, 递归处理子目录: 0",
                   "宽度或高度大于1000, 将进行处理."}},
        CheckCase{"ScaleTooSmall",
                  "/p",
                  0.049f,
                  2000,
                  false,
                  {"/p", kExt, "缩放比例: 0.05, 最小宽_高: 2000, 覆盖: 0, 递归处理子目录: 0",
                   "比例为: 0.049000, 比例不能小于0.05, 同时也不能大于1.0."}},
        CheckCase{"ScaleTooLarge",
                  "/p",
                  1.01f,
                  2000,
                  false,
                  {"/p", kExt, "缩放比例: 1.01, 最小宽_高: 2000, 覆盖: 0, 递归处理子目录: 0",
                   "比例为: 1.010000, 比例不能小于0.05, 同时也不能大于1.0."}},
        CheckCase{"ThresholdTooSmall",
                  "/p",
                  0.5f,
                  999,
                  false,
                  {"/p", kExt, "缩放比例: 0.50, 最小宽_高: 999, 覆盖: 0, 递归处理子目录: 0",
                   "宽度或高度小于1000, 为999, 不进行转换."}},
        CheckCase{"NegativeThreshold",
                  "/p",
                  0.5f,
                  -3,
                  false,
                  {"/p", kExt, "缩放比例: 0.50, 最小宽_高: -3, 覆盖: 0, 递归处理子目录: 0",
                   "宽度或高度小于1000, 为-3, 不进行转换."}},
        CheckCase{
            "PercentInFolder",
            "/100%/pics",
            1.0f,
            1000,
            true,
            {"/100%/pics", kExt, "缩放比例: 1.00, 最小宽_高: 1000, 覆盖: 0, 递归处理子目录: 0",
             "宽度或高度大于1000, 将进行处理."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckShrinkSettingsFlags, PrintsFlagsAsZeroOrOne) {
  ShrinkSettings settings;
  settings.m_strFolder = "/p";
  settings.m_bOverwrite = 1;
  settings.m_bRecursive = 1;
  testing::RecordingReport log;
  ASSERT_TRUE(CheckShrinkSettings(settings, log));
  EXPECT_EQ(log.lines().at(2), "缩放比例: 1.00, 最小宽_高: 2000, 覆盖: 1, 递归处理子目录: 1");
}

// The lines the run begins with name a target score instead of leaving the quality unsaid,
// and that a size limit beside it wins.
TEST(CheckShrinkSettingsFlags, NamesTheTargetAndThatTheSizeLimitWins) {
  ShrinkSettings settings;
  settings.m_strFolder = "/p";
  settings.m_nTargetScore = 80;
  testing::RecordingReport alone;
  ASSERT_TRUE(CheckShrinkSettings(settings, alone));
  EXPECT_EQ(alone.lines().at(3), "目标画质 (SSIMULACRA2): 80");
  settings.m_nMaxBytes = 300 * 1024;
  testing::RecordingReport limited;
  ASSERT_TRUE(CheckShrinkSettings(settings, limited));
  EXPECT_EQ(limited.lines().at(3), "文件大小上限: 300 KB");
  EXPECT_EQ(limited.lines().at(4), "目标画质 (SSIMULACRA2): 80, 超出文件大小上限时以上限为准");
}

}  // namespace
}  // namespace shrinkwell

namespace shrinkwell {
namespace {

// Every conflict, from settings that have only it: the check names that one.
struct ConflictCase {
  const char* name;
  void (*change)(ShrinkSettings&);
  ChoiceConflict conflict;
};

const ConflictCase kConflictCases[] = {
    {"Quality", [](ShrinkSettings& s) { s.m_nQuality = 101; }, ChoiceConflict::kQualityOutOfRange},
    {"FormatOverPhoto",
     [](ShrinkSettings& s) {
       s.m_bOverwrite = 1;
       s.m_eFormat = OutputFormat::kWebp;
     },
     ChoiceConflict::kFormatWithOverwrite},
    {"FolderOverPhoto",
     [](ShrinkSettings& s) {
       s.m_bOverwrite = 1;
       s.m_strOutputFolder = "/out";
     },
     ChoiceConflict::kOutputFolderWithOverwrite},
    {"Trash", [](ShrinkSettings& s) { s.m_bTrash = true; }, ChoiceConflict::kTrashWithoutOverwrite},
    {"StripGps", [](ShrinkSettings& s) { s.m_bStripGps = true; },
     ChoiceConflict::kStripGpsWithoutMetadata},
    {"NegativeSize", [](ShrinkSettings& s) { s.m_nMaxBytes = -1; }, ChoiceConflict::kNegativeSize},
    {"LongSideAndFit",
     [](ShrinkSettings& s) {
       s.m_nLongSide = 100;
       s.m_nFitWidth = s.m_nFitHeight = 100;
     },
     ChoiceConflict::kLongSideAndFit},
    {"FitWidthOnly", [](ShrinkSettings& s) { s.m_nFitWidth = 100; },
     ChoiceConflict::kFitWithoutBothSides},
    {"ShrinkWithoutLimit", [](ShrinkSettings& s) { s.m_bMaxSizeShrink = true; },
     ChoiceConflict::kShrinkWithoutSizeLimit},
    {"LimitOverPng",
     [](ShrinkSettings& s) {
       s.m_bOverwrite = 1;
       s.m_nMaxBytes = 1000;
       s.m_strExtensions = ".jpg|.PNG";
     },
     ChoiceConflict::kSizeLimitOverLossless},
    {"Shard", [](ShrinkSettings& s) { s.m_nShardIndex = 2, s.m_nShardCount = 2; },
     ChoiceConflict::kShardOutOfRange},
    {"LosslessJxlScaled",
     [](ShrinkSettings& s) {
       s.m_bLosslessJxl = true;
       s.m_fScale = 0.5f;
     },
     ChoiceConflict::kLosslessWithPixelChoices},
    {"LosslessJxlFormat",
     [](ShrinkSettings& s) {
       s.m_bLosslessJxl = true;
       s.m_eFormat = OutputFormat::kWebp;
     },
     ChoiceConflict::kLosslessWithPixelChoices},
    {"RestoreOverwriting",
     [](ShrinkSettings& s) {
       s.m_bRestoreJpeg = true;
       s.m_bOverwrite = 1;
     },
     ChoiceConflict::kRestoreWithOutputChoices},
    {"RestoreAndLossless",
     [](ShrinkSettings& s) {
       s.m_bRestoreJpeg = true;
       s.m_bLosslessJxl = true;
     },
     ChoiceConflict::kRestoreWithOutputChoices},
};

class ChoiceConflictTest : public ::testing::TestWithParam<ConflictCase> {};

TEST_P(ChoiceConflictTest, NamesTheOneRuleBroken) {
  ShrinkSettings settings;
  EXPECT_EQ(CheckOutputChoices(settings), std::nullopt);
  GetParam().change(settings);
  EXPECT_EQ(CheckOutputChoices(settings), GetParam().conflict);
}

INSTANTIATE_TEST_SUITE_P(Rules, ChoiceConflictTest, ::testing::ValuesIn(kConflictCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's greyed-out boxes keep their state; the run lets them go, and nothing else.
TEST(DropIdleChoices, LetsGoOnlyOfChoicesWhoseOtherIsOff) {
  ShrinkSettings idle;
  idle.m_bTrash = idle.m_bStripGps = idle.m_bMaxSizeShrink = true;
  DropIdleChoices(idle);
  EXPECT_FALSE(idle.m_bTrash || idle.m_bStripGps || idle.m_bMaxSizeShrink);
  ShrinkSettings used = idle;
  used.m_bOverwrite = 1;
  used.m_bKeepMetadata = true;
  used.m_nMaxBytes = 1000;
  used.m_strExtensions = ".jpg";
  used.m_bTrash = used.m_bStripGps = used.m_bMaxSizeShrink = true;
  DropIdleChoices(used);
  EXPECT_TRUE(used.m_bTrash && used.m_bStripGps && used.m_bMaxSizeShrink);
  EXPECT_EQ(CheckOutputChoices(used), std::nullopt);
}

}  // namespace
}  // namespace shrinkwell
