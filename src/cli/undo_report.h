// Reading a run's --report file for --undo: every photo whose output the run put in place,
// in the order of the report. A watch's report holds the parts of several watches; a part
// whose summary says it was a dry run wrote nothing and is passed over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "undo/undo_entry.h"

namespace shrinkwell::cli {

// The span of time a watch's report is undone for: photos written at or after `since` and
// before `until` (seconds since the epoch; none: no bound).
struct UndoSpan {
  std::optional<std::int64_t> since;
  std::optional<std::int64_t> until;
};

struct UndoReport {
  std::vector<UndoEntry> entries;
  int unreadable_lines = 0;  // lines that are not JSON objects (a report cut short, say)
  int photos_outside = 0;    // photos outside the span, or with no time to place them by
};

// Reads `path`; false, with `error` (one line), when it cannot be read at all.
bool ReadUndoReport(const std::string& path, const UndoSpan& span, UndoReport& report,
                    std::string& error);

// A time as a user gives it to --since and --until: "2024-05-01", "2024-05-01 14:30",
// "2024-05-01T14:30:15" in local time, with a "Z" at the end in UTC, or "@1714571415"
// (seconds since the epoch). None for other text.
std::optional<std::int64_t> ParseUndoTime(const std::string& text);

}  // namespace shrinkwell::cli
