// Every flag reaches its settings field, and only that field; FOLDER is made absolute.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "cli_options.h"

namespace shrinkwell::cli {
namespace {

constexpr char kCwd[] = "/home/me";

auto Fields(const CliOptions& o) {
  const ShrinkSettings& s = o.settings;
  return std::tie(s.m_strFolder, s.m_strExtensions, s.m_fScale, s.m_nSideThreshold, s.m_bOverwrite,
                  s.m_bRecursive, s.m_nQuality, s.m_eFormat, s.m_eEffort, s.m_strOutputFolder,
                  s.m_bKeepMetadata, s.m_bStripGps, s.m_bTrash, s.m_bReshrink, s.m_bSkipLarger,
                  s.m_bDryRun, s.m_nShardIndex, s.m_nShardCount, o.folder_argument, o.jobs,
                  o.memory_mib, o.quiet, o.report_path);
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

}  // namespace
}  // namespace shrinkwell::cli
