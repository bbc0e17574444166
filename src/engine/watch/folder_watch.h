// Keeps a folder small as photos arrive. First a whole run over what is there (so that what
// arrived while no watch ran is handled: the up-to-date rule makes that cheap), then every
// photo that arrives is handed to the same run once it is complete: closed after writing
// or renamed into place, and then unchanged for the settle time (settle_queue.h).
//
// The watch is set before the first run begins, so that nothing arriving meanwhile is
// missed; with the settings' recursion every folder is watched, and a new folder is walked
// at once after its watch is added, so that nothing made in it before is missed either.
// It follows the walk's rules (walk_rules.h): no output folder, no trash, the extension
// list and the shard; the sync clients' temporary names (sync_temp_names.h) are never
// photos. What it wrote itself never wakes it: such a file is this run's (by identity) or
// carries the output marker, which lives in the file and so survives a sync client that
// drops extended attributes. When the kernel drops events (its queue overflowed) or too
// many photos wait, a whole run over the folder stands in for what was dropped.
#pragma once

#include <chrono>
#include <string>

#include "run/shrink_run.h"
#include "shrink_settings.h"

namespace shrinkwell {

struct WatchOptions {
  std::chrono::milliseconds settle{2000};
  // Becomes readable when the watch is to end (a signal asked it). Photos under way are
  // then finished, or their encodes abandoned as at any stop; no new photo begins.
  int stop_fd = -1;
  // At most this many photos wait, settling or settled, before a rescan stands in for them.
  std::size_t capacity = 100000;
};

// Watches the settings' folder with `run` (made with the same settings) until `stop_fd`
// becomes readable, and answers ""; or answers why the watch could not go on (the folder
// removed, the system's limit of watches reached), one line.
std::string WatchFolder(ShrinkRun& run, const ShrinkSettings& settings,
                        const WatchOptions& options);

}  // namespace shrinkwell
