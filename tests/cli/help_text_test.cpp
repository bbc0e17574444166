// --help lists every option of the tool, each with its default.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "cli_options.h"
#include "run/shrink_run.h"

namespace shrinkwell::cli {
namespace {

// The help's option entries by their first line's names ("-s, --scale F"), each with its
// text joined onto one line.
std::map<std::string, std::string> OptionEntries(const std::string& help) {
  std::map<std::string, std::string> entries;
  std::istringstream lines(help);
  std::string line;
  std::string current;
  while (std::getline(lines, line)) {
    if (line.rfind("  -", 0) == 0) {
      const std::size_t gap = line.find("  ", 2);
      current = line.substr(2, gap - 2);
      entries[current] = line.substr(gap == std::string::npos ? line.size() : gap);
    } else if (!current.empty() && line.rfind("    ", 0) == 0) {
      entries[current] += line;
    } else {
      current.clear();
    }
  }
  for (auto& [name, text] : entries) {
    std::string joined;
    std::istringstream words(text);
    for (std::string word; words >> word;) joined += (joined.empty() ? "" : " ") + word;
    text = joined;
  }
  return entries;
}

TEST(HelpText, ListsEveryOptionWithItsDefault) {
  const ShrinkSettings defaults;
  const std::map<std::string, std::string> expected = {
      {"-s, --scale F", "1.0"},
      {"-t, --threshold N", std::to_string(defaults.m_nSideThreshold)},
      {"--long-side N", "off"},
      {"--fit WxH", "off"},
      {"-e, --extensions LIST", defaults.m_strExtensions},
      {"--overwrite", "off"},
      {"-r, --recursive", "off"},
      {"--follow-links", "off"},
      // The figures in force where the test runs.
      {"-j, --jobs N", std::to_string(DefaultJobs()) + ", the CPUs this process may use"},
      {"--memory MIB", std::to_string(DefaultMemoryBudget() >> 20) +
                           " MiB, half of the physical memory or of the cgroup's limit"},
      {"-q, --quiet", "off"},
      {"-n, --dry-run", "off"},
      {"-o, --output DIR", "beside the photo"},
      {"--reduced-only", "off, every matching photo does, one not reduced copied as it is"},
      {"--quality Q", "75 for JPEG, 84 for WebP, 65 for AVIF, 75 for JPEG XL"},
      {"--target SCORE", "none, one quality for every photo"},
      {"--max-size SIZE", "no limit"},
      {"--max-size-shrink", "off"},
      {"--format jpeg|webp|avif|jxl", "jpeg"},
      {"--effort default|max", "default"},
      {"--progressive yes|no", "yes"},
      {"--chroma 420|444|keep", "420"},
      {"--keep-metadata", "off"},
      {"--strip-gps", "off"},
      {"--lossless-jxl", "off"},
      {"--restore-jpeg", "off"},
      {"--trash", "off"},
      {"--reshrink", "off"},
      {"--skip-larger", "off"},
      {"--drop-motion", "off"},
      {"--drop-hdr", "off"},
      {"--drop-trailing", "off"},
      {"--report FILE", "none"},
      {"--watch", "off, one run"},
      {"--settle SECONDS", "2"},
      {"--shard I/N", "0/1"},
      {"--undo FILE", "off"},
      {"--since TIME", "the report's first photo"},
      {"--until TIME", "the report's last photo"},
  };
  const auto entries = OptionEntries(HelpText());
  for (const auto& [name, given] : expected) {
    const auto entry = entries.find(name);
    ASSERT_NE(entry, entries.end()) << name << " is not listed";
    EXPECT_NE(entry->second.find("(default: " + given), std::string::npos)
        << name << ": " << entry->second;
  }
  // Nothing else is listed but help and version, which have no default.
  EXPECT_EQ(entries.size(), expected.size() + 2);
  EXPECT_EQ(entries.count("-h, --help"), 1u);
  EXPECT_EQ(entries.count("-V, --version"), 1u);
}

TEST(HelpText, FitsEightyColumns) {
  std::istringstream lines(HelpText());
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
}  // namespace shrinkwell::cli
