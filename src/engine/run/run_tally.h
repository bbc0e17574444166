// The run's tally (its counts and the total saved) and the one lock through which every
// call reaches the front's report. They share the lock: the engine serialises its calls to a
// report (run_report.h), and a photo's line, its count and the saved total shown after it
// must change together, whichever worker ended the photo.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "photo_outcome.h"
#include "run_counts.h"
#include "run_report.h"

namespace shrinkwell {

class RunTally {
 public:
  explicit RunTally(RunReport& report) : report_(report) {}

  bool StopRequested() const;
  void AddRow(const LogRow& row);  // and a repaint
  void Repaint();
  void PhotosFound(long found, bool complete);
  // A folder the walk could not open or list whole; `error` is the errno.
  void FolderFailed(const std::string& path, int error);

  // The photo's row, its count, and for a written photo the saved total; nothing for an
  // abandoned photo.
  void Record(const PhotoOutcome& outcome);
  // A photo, or an entry of the walk, whose handling threw instead of ending with an
  // outcome: it counts as `status` (a failure) and gets its line, with `why` as the reason,
  // whenever there is memory left for one.
  void RecordThrown(const std::string& path, PhotoStatus status, const char* why) noexcept;

  // From now on a photo is counted once, by its last outcome: one that ends again (a watch
  // meets it again, after it failed half-written or was changed) takes the place of its
  // earlier outcome in the counts and the saved total. Each line stays.
  void CountEachPhotoOnce();

  // Calls `speak` with the report, under the lock every other call to it takes.
  void WithReport(const std::function<void(RunReport&)>& speak);

  double SavedKB() const;
  RunCounts Counts() const;

 private:
  void Count(const PhotoOutcome& outcome);  // under mutex_
  void Count(const PhotoOutcome& outcome, int sign);

  RunReport& report_;
  mutable std::mutex mutex_;
  double saved_kb_ = 0.0;
  RunCounts counts_;
  bool once_ = false;
  // With once_: the last outcome counted of each photo (status, pass reason and sizes).
  std::unordered_map<std::string, PhotoOutcome> last_outcomes_;
};

}  // namespace shrinkwell
