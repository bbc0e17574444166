#include "watch/folder_watch.h"

#include "watch/arrival_queue.h"
#include "watch/watch_events.h"

namespace shrinkwell {
namespace {

// Hands `run` what arrives until the watch ends; answers why it ended ("" for a stop).
std::string RunArrivals(ShrinkRun& run, const std::string& folder, const WatchEvents& events,
                        ArrivalQueue& arrivals) {
  const auto tell_watching = [&] {
    const long folders = events.FoldersWatched();
    run.WithReport([&](RunReport& report) { report.Watching(folders); });
  };
  if (!arrivals.Ended()) tell_watching();
  for (;;) {
    ArrivalQueue::Next next = arrivals.Take();
    switch (next.kind) {
      case ArrivalQueue::Next::Kind::kPhoto:
        run.HandArrival(next.path);
        break;
      case ArrivalQueue::Next::Kind::kIdle:
        run.WaitForPhotos();
        run.WithReport([](RunReport& report) { report.WatchIdle(); });
        break;
      case ArrivalQueue::Next::Kind::kRescan:
        run.WaitForPhotos();
        run.WalkFolder(folder);
        if (!arrivals.Ended()) tell_watching();
        break;
      case ArrivalQueue::Next::Kind::kEnd:
        run.WaitForPhotos();
        return arrivals.EndError();
    }
  }
}

}  // namespace

std::string WatchFolder(ShrinkRun& run, const ShrinkSettings& settings,
                        const WatchOptions& options) {
  ArrivalQueue arrivals(options.capacity);
  WatchEvents events(settings, run, arrivals, options.settle, options.capacity, options.stop_fd);
  // The watches first: what arrives during the first run is then told of, not missed.
  if (std::string error = events.WatchTree(); !error.empty()) return error;
  events.Start();
  run.CountEachPhotoOnce();
  run.WalkFolder(settings.m_strFolder);
  return RunArrivals(run, settings.m_strFolder, events, arrivals);
}

}  // namespace shrinkwell
