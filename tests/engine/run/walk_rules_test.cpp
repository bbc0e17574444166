// The output folder inside the walked tree is never walked: by its path, also before it
// exists, and by its identity, under whatever name the walk meets it.
#include "run/walk_rules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "fixture_images.h"
#include "photo/photo_location.h"
#include "recording_report.h"
#include "run/shrink_run.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using testing::RecordingReport;
using testing::TempDir;

struct stat IdentityOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

struct OutputCase {
  const char* name;
  const char* output;  // under the test folder, whose "tree" is walked; "alias" links to it
  bool made_during_run;
  bool out_walked;  // whether tree/out is walked
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class OutputFolder : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputFolder, IsNeverWalkedWhenInsideTheTree) {
  const OutputCase c = GetParam();
  TempDir dir;
  const fs::path tree = dir.path() / "tree";
  fs::create_directories(tree / "sub");
  std::ofstream(tree / "p.jpg") << "x";
  std::ofstream(tree / "sub" / "q.jpg") << "x";
  fs::create_directory_symlink(tree, dir.path() / "alias");
  if (!c.made_during_run) {
    fs::create_directories(tree / "out");
    std::ofstream(tree / "out" / "r.jpg") << "x";
  }
  ShrinkSettings settings;
  settings.m_strFolder = tree.string();
  settings.m_bRecursive = 1;
  settings.m_strOutputFolder = (dir.path() / c.output).string();

  if (c.made_during_run) {
    // Known by its path before it exists when spelt under the tree's own path; known by its
    // identity once it exists, however it is spelt.
    WalkRules rules(settings, settings.m_strFolder);
    const bool spelt_inside = std::string_view(c.output).starts_with("tree/");
    EXPECT_EQ(rules.PassesOver(DirHandle::Open(tree), "out", (tree / "out").string()),
              spelt_inside ? std::optional(PassedOver::kOutputFolder) : std::nullopt);
    fs::create_directories(tree / "out");
    EXPECT_EQ(rules.EntersFolder(IdentityOf(tree / "out")),
              c.out_walked ? FolderEntry::kEnter : FolderEntry::kOutputFolder);
    EXPECT_EQ(rules.EntersFolder(IdentityOf(tree / "sub")), FolderEntry::kEnter);
    return;
  }
  RecordingReport report;
  std::mutex mutex;
  std::vector<std::string> handed;
  ShrinkRun run(settings, report, 2, [&](const PhotoLocation& photo) {
    std::lock_guard lock(mutex);
    handed.push_back(fs::relative(photo.path, tree).string());
    return PhotoOutcome{};
  });
  run.WalkFolder(settings.m_strFolder);
  std::sort(handed.begin(), handed.end());
  std::vector<std::string> expected = {"p.jpg", "sub/q.jpg"};
  if (c.out_walked) expected.push_back("out/r.jpg");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(handed, expected);
  const auto lines = report.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), (tree / "out").string()), c.out_walked);
  ASSERT_FALSE(report.found().empty());
  EXPECT_EQ(report.found().back().found, static_cast<long>(expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputFolder,
    ::testing::Values(OutputCase{"Inside", "tree/out", false, false},
                      OutputCase{"InsideWithTrailingSlash", "tree/out/", false, false},
                      OutputCase{"InsideWithDots", "tree/sub/../out", false, false},
                      OutputCase{"InsideUnderAnotherName", "alias/out", false, false},
                      OutputCase{"InsideMadeDuringTheRun", "tree/out", true, false},
                      OutputCase{"UnderAnotherNameMadeDuringTheRun", "alias/out", true, false},
                      OutputCase{"TheTreeItself", "tree", false, true},
                      OutputCase{"Elsewhere", "elsewhere", false, true}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shrinkwell
