// shrinkwell-cli --undo REPORT: the run the report describes undone, one line per photo on
// standard output, the counts at the end; exit status as for a run.
#pragma once

#include <atomic>

#include "cli_options.h"

namespace shrinkwell::cli {

// Undoes the run of `options.undo_report` (action kUndo) and answers the exit status: 0 when
// nothing failed, 1 when a photo's undo failed, 2 when the report cannot be read, 130 when
// `stop` ended it first.
int RunUndo(const CliOptions& options, const std::atomic<bool>& stop);

}  // namespace shrinkwell::cli
