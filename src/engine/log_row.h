// One row of a run's log, as the engine reports it (RunReport::AddRow): a value that each
// front words and marks in its own way, rather than a line a front would have to read back.
#pragma once

#include <string>

#include "photo_outcome.h"

namespace shrinkwell {

enum class LogRowKind {
  kCheck,   // a line of the settings check (CheckShrinkSettings), in `text`
  kFolder,  // a folder the walk entered, at `path` as the walk met it
  kPhoto,   // a photo that ended, with its outcome in `photo`: status, path, sides, saving,
            // and why it was passed by or failed
};

struct LogRow {
  LogRowKind kind = LogRowKind::kCheck;
  std::string text;    // kCheck
  std::string path;    // kFolder; control bytes as they are
  PhotoOutcome photo;  // kPhoto

  static LogRow Check(std::string text);
  static LogRow Folder(std::string path);
  static LogRow Photo(PhotoOutcome outcome);
};

// The row's line as the run log has always shown it: a check's text; a folder's path with its
// control bytes escaped (EscapeControls), so that the line stays one line; a photo's
// FormatOutcomeLine.
std::string FormatLogLine(const LogRow& row);

}  // namespace shrinkwell
