// Every flag reaches its settings field, and only that field; FOLDER is made absolute and
// lexically normal; the extension list's forms become the "|" form; every usage error is one
// line of the tool's own words.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "cli_options.h"
#include "conflict_words.h"
#include "value_checks.h"

namespace shrinkwell::cli {
namespace {

constexpr char kCwd[] = "/home/me";

auto Fields(const CliOptions& o) {
  const ShrinkSettings& s = o.settings;
  return std::tie(s.m_strFolder, s.m_strExtensions, s.m_fScale, s.m_nSideThreshold, s.m_bOverwrite,
                  s.m_bRecursive, s.m_nQuality, s.m_eFormat, s.m_eEffort, s.m_strOutputFolder,
                  s.m_bKeepMetadata, s.m_bStripGps, s.m_bTrash, s.m_bReshrink, s.m_bSkipLarger,
                  s.m_bDropMotion, s.m_bDropHdr, s.m_bDropTrailing, s.m_nLongSide, s.m_nFitWidth, s.m_nFitHeight,
                  s.m_nMaxBytes, s.m_bMaxSizeShrink, s.m_bDryRun, s.m_nShardIndex, s.m_nShardCount,
                  o.folder_argument, o.jobs, o.memory_mib, o.quiet, o.report_path);
}

struct FlagCase {
  std::string name;
  std::vector<std::string> args;
  std::function<void(CliOptions&)> change;  // applied to the options of "photos" alone
};

class FlagTest : public testing::TestWithParam<FlagCase> {};

TEST_P(FlagTest, SetsItsFieldOnly) {
  const FlagCase& c = GetParam();
  const ParseResult parsed = ParseCliOptions(c.args, kCwd);
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(parsed.options.action, CliOptions::Action::kRun);
  CliOptions expected;
  expected.settings.m_strFolder = "/home/me/photos";
  expected.folder_argument = "photos";
  c.change(expected);
  EXPECT_TRUE(Fields(parsed.options) == Fields(expected));
}

using V = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(Cli, FlagTest,
                         testing::
                             Values(
                                 FlagCase{"Nothing", V{"photos"}, [](CliOptions&) {}},
                                 FlagCase{"Scale", V{"-s", "0.5", "photos"},
                                          [](CliOptions& o) { o.settings.m_fScale = 0.5f; }},
                                 FlagCase{
                                     "Threshold", V{"-t", "3000", "photos"},
                                     [](CliOptions& o) { o.settings.m_nSideThreshold = 3000; }},
                                 FlagCase{
                                     "Extensions", V{"-e", ".heic", "photos"},
                                     [](CliOptions& o) { o.settings.m_strExtensions = ".heic"; }},
                                 FlagCase{"ExtensionsInAnyForm", V{"-e", "jpg, *.png", "photos"},
                                          [](CliOptions& o) {
                                            o.settings.m_strExtensions = ".jpg|.png";
                                          }},
                                 FlagCase{"Overwrite", V{"--overwrite", "photos"},
                                          [](CliOptions& o) { o.settings.m_bOverwrite = 1; }},
                                 FlagCase{"Recursive", V{"-r", "photos"},
                                          [](CliOptions& o) { o.settings.m_bRecursive = 1; }},
                                 FlagCase{"Jobs", V{"-j", "3", "photos"},
                                          [](CliOptions& o) { o.jobs = 3; }},
                                 FlagCase{"Memory", V{"--memory", "0", "photos"},
                                          [](CliOptions& o) { o.memory_mib = 0; }},
                                 FlagCase{"Quiet", V{"-q", "photos"},
                                          [](CliOptions& o) { o.quiet = true; }},
                                 FlagCase{"DryRun", V{"-n", "photos"},
                                          [](CliOptions& o) { o.settings.m_bDryRun = true; }},
                                 FlagCase{"OutputRelative", V{"-o", "small/", "photos"},
                                          [](CliOptions& o) {
                                            o.settings.m_strOutputFolder = "/home/me/small";
                                          }},
                                 FlagCase{"OutputAbsolute", V{"--output=/srv/out", "photos"},
                                          [](CliOptions& o) {
                                            o.settings.m_strOutputFolder = "/srv/out";
                                          }},
                                 FlagCase{"Quality", V{"--quality", "60", "photos"},
                                          [](CliOptions& o) { o.settings.m_nQuality = 60; }},
                                 FlagCase{"FormatWebp", V{"--format", "webp", "photos"},
                                          [](CliOptions& o) {
                                            o.settings.m_eFormat = OutputFormat::kWebp;
                                          }},
                                 FlagCase{"FormatAvif", V{"--format=avif", "photos"},
                                          [](CliOptions& o) {
                                            o.settings.m_eFormat = OutputFormat::kAvif;
                                          }},
                                 FlagCase{"EffortMax", V{"--effort", "max", "photos"},
                                          [](CliOptions& o) {
                                            o.settings.m_eEffort = EncodeEffort::kMax;
                                          }},
                                 FlagCase{"KeepMetadata", V{"--keep-metadata", "photos"},
                                          [](CliOptions& o) { o.settings.m_bKeepMetadata = true; }},
                                 FlagCase{"StripGps", V{"--keep-metadata", "--strip-gps", "photos"},
                                          [](CliOptions& o) {
                                            o.settings.m_bKeepMetadata = o.settings.m_bStripGps =
                                                true;
                                          }},
                                 FlagCase{"Trash", V{"--overwrite", "--trash", "photos"},
                                          [](CliOptions& o) {
                                            o.settings.m_bOverwrite = 1;
                                            o.settings.m_bTrash = true;
                                          }},
                                 FlagCase{"Reshrink", V{"--reshrink", "photos"},
                                          [](CliOptions& o) { o.settings.m_bReshrink = true; }},
                                 FlagCase{"SkipLarger", V{"--skip-larger", "photos"},
                                          [](CliOptions& o) { o.settings.m_bSkipLarger = true; }},
                                 FlagCase{"DropMotion", V{"--drop-motion", "photos"},
                                          [](CliOptions& o) { o.settings.m_bDropMotion = true; }},
                                 FlagCase{"DropHdr", V{"--drop-hdr", "photos"},
                                          [](CliOptions& o) { o.settings.m_bDropHdr = true; }},
                                 FlagCase{"DropTrailing", V{"--drop-trailing", "photos"},
                                          [](CliOptions& o) { o.settings.m_bDropTrailing = true; }},
                                 FlagCase{"Target", V{"--target", "80", "photos"},
                                          [](CliOptions& o) { o.settings.m_nTargetScore = 80; }},
                                 FlagCase{"TargetAndMaxSize",
                                          V{"--target=90", "--max-size", "1M", "photos"},
                                          [](CliOptions& o) {
                                            o.settings.m_nTargetScore = 90;
                                            o.settings.m_nMaxBytes = 1 << 20;
                                          }},
                                 FlagCase{"Baseline", V{"--progressive", "no", "photos"},
                                          [](CliOptions& o) { o.settings.m_bProgressive = false; }},
                                 FlagCase{"ProgressiveYes", V{"--progressive=yes", "photos"},
                                          [](CliOptions&) {}},
                                 FlagCase{"Chroma444", V{"--chroma", "444", "photos"},
                                          [](CliOptions& o) {
                                            o.settings.m_eChroma = ChromaChoice::k444;
                                          }},
                                 FlagCase{"ChromaKeep", V{"--chroma=keep", "photos"},
                                          [](CliOptions& o) {
                                            o.settings.m_eChroma = ChromaChoice::kKeep;
                                          }},
                                 FlagCase{
                                     "MaxSize", V{"--max-size", "500K", "photos"},
                                     [](CliOptions& o) { o.settings.m_nMaxBytes = 500 * 1024; }},
                                 FlagCase{"MaxSizeShrink",
                                          V{"--max-size=1.5M", "--max-size-shrink", "photos"},
                                          [](CliOptions& o) {
                                            o.settings.m_nMaxBytes = 3 << 19;
                                            o.settings.m_bMaxSizeShrink = true;
                                          }},
                                 // Sides asked for without -t: a photo is handled when it is larger
                                 // than asked.
                                 FlagCase{"LongSide", V{"--long-side", "1600", "photos"},
                                          [](CliOptions& o) {
                                            o.settings.m_nLongSide = 1600;
                                            o.settings.m_nSideThreshold = 0;
                                          }},
                                 FlagCase{"LongSideWithThreshold",
                                          V{"-t", "3000", "--long-side=1600", "photos"},
                                          [](CliOptions& o) {
                                            o.settings.m_nLongSide = 1600;
                                            o.settings.m_nSideThreshold = 3000;
                                          }},
                                 FlagCase{"Fit", V{"--fit", "1920x1080", "photos"},
                                          [](CliOptions& o) {
                                            o.settings.m_nFitWidth = 1920;
                                            o.settings.m_nFitHeight = 1080;
                                            o.settings.m_nSideThreshold = 0;
                                          }},
                                 FlagCase{"FitWithThreshold",
                                          V{"--fit=800×600", "-t", "2000", "photos"},
                                          [](CliOptions& o) {
                                            o.settings.m_nFitWidth = 800;
                                            o.settings.m_nFitHeight = 600;
                                          }},
                                 FlagCase{"Report", V{"--report", "r.jsonl", "photos"},
                                          [](CliOptions& o) { o.report_path = "r.jsonl"; }},
                                 FlagCase{"Shard", V{"--shard", "2/5", "photos"},
                                          [](CliOptions& o) {
                                            o.settings.m_nShardIndex = 2;
                                            o.settings.m_nShardCount = 5;
                                          }},
                                 FlagCase{"FolderFirst", V{"photos", "-r"},
                                          [](CliOptions& o) { o.settings.m_bRecursive = 1; }}),
                         [](const testing::TestParamInfo<FlagCase>& info) {
                           return info.param.name;
                         });

TEST(CliFolder, DashFolderAfterDoubleDash) {
  const ParseResult parsed = ParseCliOptions({"-r", "--", "-h"}, kCwd);
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.action, CliOptions::Action::kRun);
  EXPECT_EQ(parsed.options.settings.m_strFolder, "/home/me/-h");
  EXPECT_EQ(parsed.options.folder_argument, "-h");
}

TEST(CliFolder, EmptyFolderStaysEmpty) {
  const ParseResult parsed = ParseCliOptions({""}, kCwd);
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.settings.m_strFolder, "");
}

TEST(CliFolder, HelpAndVersionNeedNoFolder) {
  EXPECT_EQ(ParseCliOptions({"-h"}, kCwd).options.action, CliOptions::Action::kHelp);
  EXPECT_EQ(ParseCliOptions({"--version"}, kCwd).options.action, CliOptions::Action::kVersion);
}

TEST(CliFolder, HelpWinsOverTheVersion) {
  for (const V& args : {V{"-hV"}, V{"-Vh"}, V{"--version", "--help"}, V{"-V", "-s", "2", "-h"}}) {
    EXPECT_EQ(ParseCliOptions(args, kCwd).options.action, CliOptions::Action::kHelp)
        << testing::PrintToString(args);
  }
}

TEST(CliFolder, IsLexicallyNormal) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"rp/../t1/./sub/", "/home/me/t1/sub"},
      {"./photos", "/home/me/photos"},
      {"..", "/home"},
      {"../../..", "/"},
      {"/srv//a/./b/../c/", "/srv/a/c"},
      {".", "/home/me"},
  };
  for (const auto& [given, folder] : cases) {
    EXPECT_EQ(AbsoluteFolder(given, kCwd), folder) << given;
  }
  EXPECT_EQ(AbsoluteFolder("a/..", "/"), "/");
}

// Each form a user may write, and the "|" form the settings receive.
TEST(ExtensionForms, BecomeTheBarForm) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {".jpg|.png|.jpeg", ".jpg|.png|.jpeg"},
      {"jpg", ".jpg"},
      {"*.jpg", ".jpg"},
      {".jpg,.png", ".jpg|.png"},
      {"jpg,png|*.jpeg", ".jpg|.png|.jpeg"},
      {" jpg , *.PNG ", ".jpg|.PNG"},
      {".jpg||.png", ".jpg|.png"},
      {"|.jpg", ".jpg"},
      {"\t.tif\t", ".tif"},
      {"", ""},
      {",", ""},
      {"*", ""},
      {"照片", ".照片"},
  };
  for (const auto& [given, list] : cases) EXPECT_EQ(NormalExtensionList(given), list) << given;
}

// Each form of a size, and the bytes it stands for; empty where it is no size.
TEST(ByteSizeForms, AreCountedInUnitsOf1024) {
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"1", 1},
      {"512000", 512000},
      {"500K", 512000},
      {"500kb", 512000},
      {"500KiB", 512000},
      {"2M", 2 << 20},
      {"2mB", 2 << 20},
      {"2 MiB", 2 << 20},
      {" 7k ", 7168},
      {"1.5M", 3 << 19},
      {"1.3K", 1331},  // 1331.2 bytes: what is below a byte is dropped
      {"0.0001K", 0},
      {"0", 0},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"8796093022208M", std::nullopt},  // 2^63 bytes
      {"1.5", std::nullopt},             // a fraction of a byte
      {"1.M", std::nullopt},
      {".5M", std::nullopt},
      {"K", std::nullopt},
      {"-1K", std::nullopt},
      {"+1K", std::nullopt},
      {"1e3", std::nullopt},
      {"2G", std::nullopt},
      {"2 M B", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [given, bytes] : cases) EXPECT_EQ(ParseByteSize(given), bytes) << given;
}

TEST(SidesBoxForms, TakeTheThreeTimesSigns) {
  using Box = std::optional<std::pair<std::int32_t, std::int32_t>>;
  const std::vector<std::pair<std::string, Box>> cases = {
      {"1920x1080", Box({1920, 1080})},
      {"1920X1080", Box({1920, 1080})},
      {"1920×1080", Box({1920, 1080})},
      {" 800 x 600 ", Box({800, 600})},
      {"1x2147483647", Box({1, INT32_MAX})},
      {"1x2147483648", std::nullopt},
      {"0x600", std::nullopt},
      {"800x", std::nullopt},
      {"x600", std::nullopt},
      {"800x600x2", std::nullopt},
      {"800x×600", std::nullopt},
      {"800*600", std::nullopt},
      {"+800x600", std::nullopt},
      {"-800x600", std::nullopt},
      {"1920", std::nullopt},
  };
  for (const auto& [given, box] : cases) EXPECT_EQ(ParseSidesBox(given), box) << given;
}

struct UsageCase {
  std::string name;
  std::vector<std::string> args;
  std::string error;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageErrorTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorTest, IsOneLineOfOurOwnWords) {
  EXPECT_EQ(ParseCliOptions(GetParam().args, kCwd).error, GetParam().error);
}

// The settings check of the engine has the last word: a size limit over photos that keep a
// lossless format is refused, the same limit over JPEG photos alone is not.
TEST(CliChoices, SizeLimitOverwritingLosslessPhotosIsRefused) {
  EXPECT_NE(ParseCliOptions({"--max-size", "1M", "--overwrite", "p"}, kCwd).error, "");
  EXPECT_EQ(ParseCliOptions({"--max-size", "1M", "--overwrite", "-e", "jpg", "p"}, kCwd).error, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cli, UsageErrorTest,
    testing::Values(
        UsageCase{"UnknownNearLong", V{"--scal", "0.5", "p"},
                  "unknown option --scal; did you mean --scale?"},
        UsageCase{"UnknownNearWithValue", V{"--treshold=1200", "p"},
                  "unknown option --treshold; did you mean --threshold?"},
        UsageCase{"UnknownPrefix", V{"--thr", "1200", "p"},
                  "unknown option --thr; did you mean --threshold?"},
        UsageCase{"UnknownNearDash", V{"--over-write", "p"},
                  "unknown option --over-write; did you mean --overwrite?"},
        UsageCase{"UnknownFar", V{"--frobnicate", "p"}, "unknown option --frobnicate"},
        UsageCase{"UnknownShort", V{"-x", "p"}, "unknown option -x"},
        UsageCase{"ValueMissing", V{"p", "--scale"}, "--scale needs a value"},
        UsageCase{"ValueMissingShort", V{"p", "-t"}, "--threshold needs a value"},
        UsageCase{"ScaleNotNumber", V{"-s", "abc", "p"}, "--scale: 'abc' is not a number"},
        UsageCase{"ScaleTooLarge", V{"-s", "1e300", "p"}, "--scale: '1e300' is too large"},
        UsageCase{"ThresholdNotWhole", V{"-t", "12x", "p"},
                  "--threshold: '12x' is not a whole number"},
        UsageCase{"ThresholdTooLarge", V{"-t", "9999999999", "p"},
                  "--threshold: '9999999999' is too large"},
        UsageCase{"ThresholdTooSmall", V{"-t", "-9999999999", "p"},
                  "--threshold: '-9999999999' is too small"},
        UsageCase{"JobsZero", V{"-j", "0", "p"}, "--jobs: '0' is not from 1 to 1024"},
        UsageCase{"MemoryHuge", V{"--memory", "99999999999999999999", "p"},
                  "--memory: '99999999999999999999' is not from 0 to 16777216"},
        UsageCase{"QualityZero", V{"--quality", "0", "p"}, "--quality: '0' is not from 1 to 100"},
        UsageCase{"FormatUnknown", V{"--format", "png", "p"},
                  "--format: 'png' is not one of jpeg, webp, avif, jxl"},
        UsageCase{"FlagGivenValue", V{"--overwrite=maybe", "p"},
                  "--overwrite: 'maybe' is not a value it takes"},
        UsageCase{"ExtensionsNone", V{"-e", "*", "p"}, "--extensions: '*' names no extension"},
        UsageCase{"NoFolder", V{"-r"}, "no FOLDER given"},
        UsageCase{"TwoFolders", V{"p", "q"}, "more than one FOLDER given"},
        UsageCase{"Shard", V{"--shard", "1-3", "p"},
                  "--shard takes I/N with 0 <= I < N, not '1-3'"},
        UsageCase{"MaxSizeNoSize", V{"--max-size", "2G", "p"},
                  "--max-size: '2G' is not a size: bytes, or a number with K or M (500K, 1.5M)"},
        UsageCase{"MaxSizeZero", V{"--max-size=0K", "p"},
                  "--max-size: '0K' is not a size above 0 bytes"},
        UsageCase{"TargetLow", V{"--target", "29", "p"}, "--target: '29' is not from 30 to 100"},
        UsageCase{"TargetHigh", V{"--target=101", "p"}, "--target: '101' is not from 30 to 100"},
        UsageCase{"TargetWithQuality", V{"--target", "80", "--quality", "70", "p"},
                  "--target and --quality cannot be used together: both set the quality"},
        UsageCase{"TargetOverPng", V{"--target", "80", "--overwrite", "-e", "png", "p"},
                  "a target score needs outputs with a quality to search, and overwritten PNG, "
                  "TIFF, BMP and GIF photos keep their lossless format; leave them out of the "
                  "extensions"},
        UsageCase{"ProgressiveMaybe", V{"--progressive", "maybe", "p"},
                  "--progressive: 'maybe' is not one of yes, no"},
        UsageCase{"Chroma422", V{"--chroma", "422", "p"},
                  "--chroma: '422' is not one of 420, 444, keep"},
        UsageCase{"MaxSizeShrinkAlone", V{"--max-size-shrink", "p"},
                  "--max-size-shrink goes only with --max-size"},
        UsageCase{"LongSideZero", V{"--long-side", "0", "p"},
                  "--long-side: '0' is not from 1 to 2147483647"},
        UsageCase{"FitOneSide", V{"--fit", "1920", "p"},
                  "--fit takes WxH, whole numbers of at least 1 (1920x1080), not '1920'"},
        UsageCase{"ScaleWithLongSide", V{"-s", "0.5", "--long-side", "1600", "p"},
                  "--scale and --long-side cannot be used together: both set the new sides"},
        // Even the scale's default value, given, is a scale given.
        UsageCase{"ScaleWithFit", V{"--fit", "800x600", "--scale=1", "p"},
                  "--scale and --fit cannot be used together: both set the new sides"},
        UsageCase{"LongSideWithFit", V{"--long-side", "1600", "--fit", "800x600", "p"},
                  "--long-side and --fit cannot be used together: both set the new sides"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shrinkwell::cli

namespace shrinkwell::cli {
namespace {

// Every conflict the engine names, in the tool's words (the options that set it).
const std::pair<ChoiceConflict, const char*> kConflictWords[] = {
    {ChoiceConflict::kQualityOutOfRange, "the quality must be from 1 to 100"},
    {ChoiceConflict::kFormatWithOverwrite, "--format does not go with --overwrite"},
    {ChoiceConflict::kOutputFolderWithOverwrite, "--output does not go with --overwrite"},
    {ChoiceConflict::kTrashWithoutOverwrite, "--trash goes only with --overwrite"},
    {ChoiceConflict::kStripGpsWithoutMetadata, "--strip-gps goes only with --keep-metadata"},
    {ChoiceConflict::kNegativeSize, "sides and sizes asked for must be positive"},
    {ChoiceConflict::kLongSideAndFit,
     "--long-side and --fit cannot be used together: both set the new sides"},
    {ChoiceConflict::kFitWithoutBothSides, "a box to fit in needs a width and a height"},
    {ChoiceConflict::kShrinkWithoutSizeLimit, "--max-size-shrink goes only with --max-size"},
    {ChoiceConflict::kSizeLimitOverLossless,
     "a size limit needs outputs with a quality to search, and overwritten PNG, TIFF, BMP and "
     "GIF photos keep their lossless format; leave them out of the extensions"},
    {ChoiceConflict::kShardOutOfRange, "a shard I/N needs 0 <= I < N"},
    {ChoiceConflict::kLosslessWithPixelChoices,
     "--lossless-jxl keeps every pixel: --scale, --long-side, --fit, --max-size, --quality, "
     "--format and --effort do not apply"},
    {ChoiceConflict::kRestoreWithOutputChoices,
     "--restore-jpeg gives back the JPEGs as they were: it goes with no option of how outputs "
     "are made or where they go"},
};

TEST(ConflictWords, EveryConflictHasTheToolsWords) {
  for (const auto& [conflict, words] : kConflictWords) {
    EXPECT_EQ(ConflictWords(conflict), words) << static_cast<int>(conflict);
  }
}

// The engine's conflicts reach the usage error in those words.
TEST(ConflictWords, AreTheUsageError) {
  for (const auto& [args, words] :
       {std::pair{std::vector<std::string>{"--trash", "p"}, "--trash goes only with --overwrite"},
        std::pair{std::vector<std::string>{"--overwrite", "-o", "/out", "p"},
                  "--output does not go with --overwrite"},
        std::pair{std::vector<std::string>{"--long-side", "9", "--fit", "9x9", "p"},
                  "--long-side and --fit cannot be used together: both set the new sides"}}) {
    EXPECT_EQ(ParseCliOptions(args, kCwd).error, words);
  }
}

}  // namespace
}  // namespace shrinkwell::cli
