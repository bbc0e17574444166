// The count ahead of a run: while the run goes on, a thread of its own walks the same tree by
// names alone (only folders are opened; no photo is opened or decoded), in the run's own
// walk (folder_walk.h) under rules of its own, and reports how many photos the run will hand to the
// photo step, so that a front can show progress against a total from the start of the run.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "fs/written_files.h"
#include "shrink_settings.h"

namespace shrinkwell {

class PhotoCount {
 public:
  // Called with the photos found so far, at most every kReportInterval and only when the
  // figure changed, then once with complete = true when the whole tree has been counted
  // (never after a stop). The caller serialises it with its other report calls.
  using ReportFound = std::function<void(long found, bool complete)>;
  // Asked a few times a second; true ends the count without a complete report.
  using StopRequested = std::function<bool()>;

  // Starts counting the tree at `root` at once. Files in `written` (the run's own outputs,
  // which it never hands to the photo step) are not counted. Without a thread to spare the
  // count does not run, and nothing is reported.
  PhotoCount(const ShrinkSettings& settings, std::string root, const WrittenFiles& written,
             ReportFound report, StopRequested stop_requested);
  // Ends the count if it still goes on, and waits for its thread.
  ~PhotoCount();
  PhotoCount(const PhotoCount&) = delete;
  PhotoCount& operator=(const PhotoCount&) = delete;

  // Waits until the count has ended by itself (the whole tree counted, or a stop seen).
  void Wait();

 private:
  std::atomic<bool> cancelled_{false};
  std::thread thread_;
};

}  // namespace shrinkwell
