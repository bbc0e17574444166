#include "cli_options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace shrinkwell::cli {
namespace {

std::optional<long long> ParseWholeNumber(const std::string& text, long long min, long long max) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < min || value > max) return std::nullopt;
  return value;
}

std::optional<float> ParseScale(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  return static_cast<float>(value);
}

// Applies one option that takes a value; answers a usage error or "".
std::string ApplyValue(const std::string& name, const std::string& value, CliOptions& options) {
  if (name == "--scale") {
    const auto scale = ParseScale(value);
    if (!scale) return "--scale takes a number, not '" + value + "'";
    options.settings.m_fScale = *scale;
  } else if (name == "--threshold") {
    const auto threshold = ParseWholeNumber(value, INT32_MIN, INT32_MAX);
    if (!threshold) return "--threshold takes a whole number, not '" + value + "'";
    options.settings.m_nSideThreshold = static_cast<std::int32_t>(*threshold);
  } else if (name == "--jobs") {
    const auto jobs = ParseWholeNumber(value, 1, 1024);
    if (!jobs) return "--jobs takes a whole number from 1 to 1024, not '" + value + "'";
    options.jobs = static_cast<int>(*jobs);
  } else if (name == "--memory") {
    const auto mib = ParseWholeNumber(value, 0, 1 << 24);
    if (!mib) return "--memory takes a whole number of MiB from 0 to 16777216, not '" + value + "'";
    options.memory_mib = *mib;
  } else {
    options.settings.m_strExtensions = value;  // --extensions, taken unchanged
  }
  return {};
}

bool TakesValue(const std::string& name) {
  return name == "--scale" || name == "--threshold" || name == "--extensions" || name == "--jobs" ||
         name == "--memory";
}

}  // namespace

std::string AbsoluteFolder(const std::string& folder, const std::string& cwd) {
  if (folder.empty()) return folder;
  std::string path = folder.front() == '/' ? folder : (cwd == "/" ? "/" : cwd + "/") + folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

ParseResult ParseCliOptions(const std::vector<std::string>& args, const std::string& cwd) {
  ParseResult result;
  CliOptions& options = result.options;
  std::vector<std::string> folders;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      folders.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
    } else if (arg == "--help") {
      options.action = CliOptions::Action::kHelp;
      return result;
    } else if (arg == "--version") {
      options.action = CliOptions::Action::kVersion;
      return result;
    } else if (arg == "--overwrite") {
      options.settings.m_bOverwrite = 1;
    } else if (arg == "--recursive") {
      options.settings.m_bRecursive = 1;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else {
      const std::size_t equals = arg.find('=');
      const std::string name = arg.substr(0, equals);
      if (!TakesValue(name)) {
        result.error = "unknown option " + name;
        return result;
      }
      if (equals == std::string::npos && i + 1 >= args.size()) {
        result.error = name + " needs a value";
        return result;
      }
      const std::string value = equals == std::string::npos ? args[++i] : arg.substr(equals + 1);
      result.error = ApplyValue(name, value, options);
      if (!result.error.empty()) return result;
    }
  }
  if (folders.size() != 1) {
    result.error = folders.empty() ? "no FOLDER given" : "more than one FOLDER given";
    return result;
  }
  options.settings.m_strFolder = AbsoluteFolder(folders.front(), cwd);
  return result;
}

std::string UsageText() {
  return "Usage: shrinkwell-cli [--scale F] [--threshold N] [--extensions LIST] [--overwrite]\n"
         "                      [--recursive] [--jobs N] [--memory MIB] [--quiet]\n"
         "                      FOLDER\n"
         "       shrinkwell-cli --help | --version\n"
         "\n"
         "Shrinks every photo in FOLDER whose larger side is at least N pixels by the factor F,\n"
         "writing <photo>.small.jpg beside it, or over the photo with --overwrite.\n"
         "\n"
         "  --scale F         factor for both sides, 0.05 to 1.0 (default 1.0)\n"
         "  --threshold N     smallest larger side that is shrunk, at least 1000 (default 2000)\n"
         "  --extensions L    extensions separated by '|' (default .jpg|.png|.jpeg)\n"
         "  --overwrite       write over the photo, in the format its extension names\n"
         "  --recursive       walk subfolders too\n"
         "  --jobs N          photos handled at once (default: the number of cores)\n"
         "  --memory MIB      memory the photos handled at once may hold together, by their\n"
         "                    estimate; a photo that needs more runs alone; 0: no limit\n"
         "                    (default: half of the physical memory)\n"
         "  --quiet           no progress display on standard error\n"
         "\n"
         "Exit status: 0 done, 1 done with errors, 2 settings refused or usage error,\n"
         "130 stopped by Ctrl-C.\n";
}

}  // namespace shrinkwell::cli
