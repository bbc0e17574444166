// The command line of shrinkwell-cli, turned into the same settings the window fills.
#pragma once

#include <string>
#include <vector>

#include "shrink_settings.h"
#include "shrinkwell_version.h"
#include "undo_report.h"

namespace shrinkwell::cli {

inline constexpr char kVersion[] = SHRINKWELL_VERSION;

struct CliOptions {
  enum class Action { kRun, kHelp, kVersion, kUndo };
  Action action = Action::kRun;
  ShrinkSettings settings;
  std::string folder_argument;  // FOLDER as it was given, for messages
  int jobs = 0;                 // 0: the CPUs this process may use (DefaultJobs)
  long long memory_mib = -1;    // -1: the default budget; 0: no limit
  bool quiet = false;
  std::string report_path;  // --report FILE; empty: no report
  bool watch = false;       // --watch: go on with the photos that arrive
  double settle_seconds = 2.0;
  std::string undo_report;  // --undo REPORT (action kUndo)
  UndoSpan undo_span;       // --since, --until
};

struct ParseResult {
  CliOptions options;
  std::string error;  // a usage error (one line) when not empty
};

// `args` excludes the program name. `cwd` makes a relative folder absolute. Every usage
// error is found here: a bad value, an unknown option, a missing or second FOLDER, and
// choices that do not go together (CheckOutputChoices and the command line's own rules).
ParseResult ParseCliOptions(const std::vector<std::string>& args, const std::string& cwd);

// A relative folder is taken from `cwd`; trailing slashes are dropped, except for "/".
// The empty folder stays empty (no folder chosen).
std::string AbsoluteFolder(const std::string& folder, const std::string& cwd);

// The --help text: usage, every option with its default, exit statuses.
std::string HelpText();

}  // namespace shrinkwell::cli
