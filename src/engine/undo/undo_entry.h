// One photo of a run to be undone, as its report (or the window's memory of the run) gives
// it, and what became of it.
#pragma once

#include <optional>
#include <string>

#include "undo/write_record.h"

namespace shrinkwell {

struct UndoEntry {
  std::string photo_path;   // the photo, as the run logged it
  std::string output_path;  // where its output was written; the photo's own path over it
  // What the run wrote; none for a report written before the run kept it.
  std::optional<WriteRecord> record;
};

enum class UndoAction {
  kRestored,  // the original is back in the photo's place, out of the Trash
  kRemoved,   // the output is gone
  kAlready,   // undone before: nothing left to do
  kLeft,      // not this run's to undo any more (or never restorable): left as it is
  kFailed,    // the undo was due but failed (`why`)
};

struct UndoStep {
  UndoAction action = UndoAction::kLeft;
  std::string path;  // the photo restored, the output removed, or what was left
  std::string why;   // for kAlready, kLeft and kFailed
};

}  // namespace shrinkwell
