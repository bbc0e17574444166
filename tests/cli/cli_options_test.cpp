// Every flag reaches its settings field, and only that field; FOLDER is made absolute and
// lexically normal; the extension list's forms become the "|" form; every usage error is one
// line of the tool's own words.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "cli_options.h"
#include "value_checks.h"

namespace shrinkwell::cli {
namespace {

constexpr char kCwd[] = "/home/me";

auto Fields(const CliOptions& o) {
  const ShrinkSettings& s = o.settings;
  return std::tie(s.m_strFolder, s.m_strExtensions, s.m_fScale, s.m_nSideThreshold, s.m_bOverwrite,
                  s.m_bRecursive, s.m_nQuality, s.m_eFormat, s.m_eEffort, s.m_strOutputFolder,
                  s.m_bKeepMetadata, s.m_bStripGps, s.m_bTrash, s.m_bReshrink, s.m_bSkipLarger,
                  s.m_bDropMotion, s.m_bDropHdr, s.m_bDryRun, s.m_nShardIndex, s.m_nShardCount,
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
INSTANTIATE_TEST_SUITE_P(
    Cli, FlagTest,
    testing::Values(
        FlagCase{"Nothing", V{"photos"}, [](CliOptions&) {}},
        FlagCase{"Scale", V{"-s", "0.5", "photos"},
                 [](CliOptions& o) { o.settings.m_fScale = 0.5f; }},
        FlagCase{"Threshold", V{"-t", "3000", "photos"},
                 [](CliOptions& o) { o.settings.m_nSideThreshold = 3000; }},
        FlagCase{"Extensions", V{"-e", ".heic", "photos"},
                 [](CliOptions& o) { o.settings.m_strExtensions = ".heic"; }},
        FlagCase{"ExtensionsInAnyForm", V{"-e", "jpg, *.png", "photos"},
                 [](CliOptions& o) { o.settings.m_strExtensions = ".jpg|.png"; }},
        FlagCase{"Overwrite", V{"--overwrite", "photos"},
                 [](CliOptions& o) { o.settings.m_bOverwrite = 1; }},
        FlagCase{"Recursive", V{"-r", "photos"},
                 [](CliOptions& o) { o.settings.m_bRecursive = 1; }},
        FlagCase{"Jobs", V{"-j", "3", "photos"}, [](CliOptions& o) { o.jobs = 3; }},
        FlagCase{"Memory", V{"--memory", "0", "photos"}, [](CliOptions& o) { o.memory_mib = 0; }},
        FlagCase{"Quiet", V{"-q", "photos"}, [](CliOptions& o) { o.quiet = true; }},
        FlagCase{"DryRun", V{"-n", "photos"}, [](CliOptions& o) { o.settings.m_bDryRun = true; }},
        FlagCase{"OutputRelative", V{"-o", "small/", "photos"},
                 [](CliOptions& o) { o.settings.m_strOutputFolder = "/home/me/small"; }},
        FlagCase{"OutputAbsolute", V{"--output=/srv/out", "photos"},
                 [](CliOptions& o) { o.settings.m_strOutputFolder = "/srv/out"; }},
        FlagCase{"Quality", V{"--quality", "60", "photos"},
                 [](CliOptions& o) { o.settings.m_nQuality = 60; }},
        FlagCase{"FormatWebp", V{"--format", "webp", "photos"},
                 [](CliOptions& o) { o.settings.m_eFormat = OutputFormat::kWebp; }},
        FlagCase{"FormatAvif", V{"--format=avif", "photos"},
                 [](CliOptions& o) { o.settings.m_eFormat = OutputFormat::kAvif; }},
        FlagCase{"EffortMax", V{"--effort", "max", "photos"},
                 [](CliOptions& o) { o.settings.m_eEffort = EncodeEffort::kMax; }},
        FlagCase{"KeepMetadata", V{"--keep-metadata", "photos"},
                 [](CliOptions& o) { o.settings.m_bKeepMetadata = true; }},
        FlagCase{"StripGps", V{"--keep-metadata", "--strip-gps", "photos"},
                 [](CliOptions& o) { o.settings.m_bKeepMetadata = o.settings.m_bStripGps = true; }},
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
        FlagCase{"Report", V{"--report", "r.jsonl", "photos"},
                 [](CliOptions& o) { o.report_path = "r.jsonl"; }},
        FlagCase{"Shard", V{"--shard", "2/5", "photos"},
                 [](CliOptions& o) {
                   o.settings.m_nShardIndex = 2;
                   o.settings.m_nShardCount = 5;
                 }},
        FlagCase{"FolderFirst", V{"photos", "-r"},
                 [](CliOptions& o) { o.settings.m_bRecursive = 1; }}),
    [](const testing::TestParamInfo<FlagCase>& info) { return info.param.name; });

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
                  "--format: 'png' is not one of jpeg, webp, avif"},
        UsageCase{"FlagGivenValue", V{"--overwrite=maybe", "p"},
                  "--overwrite: 'maybe' is not a value it takes"},
        UsageCase{"ExtensionsNone", V{"-e", "*", "p"}, "--extensions: '*' names no extension"},
        UsageCase{"NoFolder", V{"-r"}, "no FOLDER given"},
        UsageCase{"TwoFolders", V{"p", "q"}, "more than one FOLDER given"},
        UsageCase{"Shard", V{"--shard", "1-3", "p"},
                  "--shard takes I/N with 0 <= I < N, not '1-3'"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shrinkwell::cli
