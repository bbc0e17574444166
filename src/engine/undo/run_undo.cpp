#include "undo/run_undo.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>
#include <thread>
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
  Batch(UndoListener& listener, UndoCounts& counts, std::mutex& mutex)
      : listener_(listener), counts_(counts), mutex_(mutex) {}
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
    const std::lock_guard lock(mutex_);
    Count(counts_, step.action);
    listener_.PhotoUndone(step);
  }
  UndoListener& listener_;
  UndoCounts& counts_;
  std::mutex& mutex_;
  std::vector<UndoStep> held_;
};

// One job's share of the photos, in the order given.
void UndoShare(const std::vector<const UndoEntry*>& share, bool dry_run, Batch& batch,
               const std::atomic<bool>* stop, std::vector<MadeFolder>& made_folders,
               bool& stopped) {
  UndoPlaces places;
  std::vector<PendingRestore> pending;
  for (const UndoEntry* entry : share) {
    if (stop != nullptr && stop->load()) {
      stopped = true;
      break;
    }
    const std::size_t before = pending.size();
    batch.Add(UndoPhoto(*entry, dry_run, places, pending, made_folders), pending.size() > before);
    if (pending.size() >= kBatch) batch.Finish(pending);
  }
  batch.Finish(pending);
}

}  // namespace

UndoCounts UndoWrittenFiles(const std::vector<UndoEntry>& entries, bool dry_run,
                            UndoListener& listener, const std::atomic<bool>* stop, int jobs) {
  UndoCounts counts;
  std::mutex mutex;
  const std::size_t shares_count = static_cast<std::size_t>(std::clamp(jobs, 1, 64));
  std::vector<std::vector<const UndoEntry*>> shares(shares_count);
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    shares[std::hash<std::string>{}(entry->photo_path) % shares_count].push_back(&*entry);
  }
  std::vector<std::vector<MadeFolder>> made(shares_count);
  std::vector<Batch> batches;
  for (std::size_t i = 0; i < shares_count; ++i) batches.emplace_back(listener, counts, mutex);
  std::vector<char> stopped(shares_count, 0);
  {
    std::vector<std::jthread> workers;
    for (std::size_t i = 1; i < shares_count; ++i) {
      workers.emplace_back([&, i] {
        bool share_stopped = false;
        UndoShare(shares[i], dry_run, batches[i], stop, made[i], share_stopped);
        stopped[i] = share_stopped;
      });
    }
    bool share_stopped = false;
    UndoShare(shares[0], dry_run, batches[0], stop, made[0], share_stopped);
    stopped[0] = share_stopped;
  }
  counts.stopped = std::find(stopped.begin(), stopped.end(), 1) != stopped.end();
  if (!dry_run) {
    std::vector<MadeFolder> all;
    for (auto& folders : made) all.insert(all.end(), folders.begin(), folders.end());
    UndoPlaces places;
    RemoveEmptyFolders(std::move(all), places);
  }
  return counts;
}

}  // namespace shrinkwell
