#include "undo/run_undo.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "undo/undo_photo.h"

namespace shrinkwell {
namespace {

// Restores put on disk together; each batch costs one flush per volume.
constexpr std::size_t kBatch = 256;

void Count(UndoCounts& counts, UndoAction action) {
  switch (action) {
    case UndoAction::kRestored:
      ++counts.restored;
      break;
    case UndoAction::kRemoved:
      ++counts.removed;
      break;
    case UndoAction::kAlready:
      ++counts.already;
      break;
    case UndoAction::kLeft:
      ++counts.left;
      break;
    case UndoAction::kFailed:
      ++counts.failed;
      break;
  }
}

// Steps held back until their batch is on disk, so that a photo's line says what is true.
class Batch {
 public:
  Batch(UndoListener& listener, UndoCounts& counts) : listener_(listener), counts_(counts) {}
  void Add(UndoStep step, bool pending) {
    if (!pending) {
      Report(step);
      return;
    }
    held_.push_back(std::move(step));
  }
  void Finish(std::vector<PendingRestore>& pending) {
    std::string error;
    const bool ok = pending.empty() || FinishRestores(pending, error);
    for (UndoStep& step : held_) {
      // The original is in place either way; the Trash keeps what could not be removed.
      if (!ok) step.why = "in place, but its Trash entry stays: " + error;
      Report(step);
    }
    held_.clear();
  }

 private:
  void Report(const UndoStep& step) {
    Count(counts_, step.action);
    listener_.PhotoUndone(step);
  }
  UndoListener& listener_;
  UndoCounts& counts_;
  std::vector<UndoStep> held_;
};

}  // namespace

UndoCounts UndoWrittenFiles(const std::vector<UndoEntry>& entries, bool dry_run,
                            UndoListener& listener, const std::atomic<bool>* stop) {
  UndoCounts counts;
  UndoPlaces places;
  std::vector<PendingRestore> pending;
  std::vector<MadeFolder> made_folders;
  Batch batch(listener, counts);
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (stop != nullptr && stop->load()) {
      counts.stopped = true;
      break;
    }
    const std::size_t before = pending.size();
    batch.Add(UndoPhoto(*entry, dry_run, places, pending, made_folders), pending.size() > before);
    if (pending.size() >= kBatch) batch.Finish(pending);
  }
  batch.Finish(pending);
  if (!dry_run) RemoveEmptyFolders(std::move(made_folders), places);
  return counts;
}

}  // namespace shrinkwell
