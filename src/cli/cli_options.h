// The command line of shrinkwell-cli, turned into the same settings the window fills.
#pragma once

#include <string>
#include <vector>

#include "shrink_settings.h"
#include "shrinkwell_version.h"

namespace shrinkwell::cli {

inline constexpr char kVersion[] = SHRINKWELL_VERSION;

struct CliOptions {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  ShrinkSettings settings;
  int jobs = 0;               // 0: the number of cores
  long long memory_mib = -1;  // -1: the default budget; 0: no limit
  bool quiet = false;
};

struct ParseResult {
  CliOptions options;
  std::string error;  // a usage error when not empty
};

// `args` excludes the program name. `cwd` makes a relative folder absolute.
ParseResult ParseCliOptions(const std::vector<std::string>& args, const std::string& cwd);

// A relative folder is taken from `cwd`; trailing slashes are dropped, except for "/".
// The empty folder stays empty (no folder chosen).
std::string AbsoluteFolder(const std::string& folder, const std::string& cwd);

std::string UsageText();

}  // namespace shrinkwell::cli
