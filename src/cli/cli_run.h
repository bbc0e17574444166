// One run of shrinkwell-cli after its command line was read: the folder and report checks,
// the settings check, the run itself, the summary and the exit status.
#pragma once

#include <atomic>

#include "cli_options.h"

namespace shrinkwell::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitErrors = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitStopped = 130;

// Runs with `options` (action kRun) and answers the exit status. `stop` is raised by the
// first Ctrl-C, and `stop_fd` (-1: none) becomes readable then, which ends a watch.
int RunShrink(const CliOptions& options, const std::atomic<bool>& stop, int stop_fd = -1);

}  // namespace shrinkwell::cli
