// The undo of a whole run from what it wrote: the photos in the reverse order of the run
// (so that a photo written twice, as a watch may, comes back to what it was first), one
// step each through an UndoListener, several photos at once (the time of an undo is the
// file system's, waiting on each rename and removal), then the folders the run made for its outputs, where
// they are empty again. Restores are finished in batches (see undo_photo.h): a stop, or a
// kill, between two batches leaves nothing half done that the next undo cannot finish.
#pragma once

#include <atomic>
#include <vector>

#include "undo/undo_entry.h"

namespace shrinkwell {

class UndoListener {
 public:
  virtual ~UndoListener() = default;
  virtual void PhotoUndone(const UndoStep& step) = 0;
};

struct UndoCounts {
  int restored = 0;
  int removed = 0;
  int already = 0;
  int left = 0;
  int failed = 0;
  bool stopped = false;
};

// With `dry_run` every step is judged and reported, and nothing is changed. `stop`, when
// raised, ends the undo after the photos at hand. `jobs` photos are undone at once (each
// photo's entries by one job, in their order); the listener is called by one at a time.
UndoCounts UndoWrittenFiles(const std::vector<UndoEntry>& entries, bool dry_run,
                            UndoListener& listener, const std::atomic<bool>* stop = nullptr,
                            int jobs = 1);

}  // namespace shrinkwell
