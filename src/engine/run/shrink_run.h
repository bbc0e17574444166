// One batch run: walks a folder and hands every matching file to the photo step, up to
// `jobs` photos at once, reporting through a RunReport.
//
// Order: a folder's line is added before the lines of its photos; the walk is depth first.
// Stop: read before every entry and before descending; photos already begun are finished
// and logged, nothing further is started at any level. The default step also reads it
// during a photo's encode (WebP and JPEG; HEIF and AVIF only before it begins): a photo
// whose encode is abandoned writes nothing and, like a photo not begun, gets no line and
// is not counted (PhotoOutcome::abandoned).
// What is walked and handed on (WalkRules): the output folder, when it lies inside the
// folder, is not walked; with shards, every shard walks the whole tree and logs every
// folder line, but hands on only the photos of its own shard, the others getting no line.
// Beside the walk, a count of names ahead of it reports PhotosFound (PhotoCount).
// A photo whose handling throws (running out of memory may) gets its failure line and
// counts as failed, as does an entry of the walk whose handling throws.
// Temporary files that killed runs left behind are removed as the walk meets them, except
// in a dry run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "photo_outcome.h"
#include "run_counts.h"
#include "run_report.h"
#include "shrink_settings.h"

namespace shrinkwell {

struct PhotoLocation;  // photo/photo_location.h

// The handling of one photo. The default is ShrinkPhoto; tests inject their own.
using PhotoStep = std::function<PhotoOutcome(const PhotoLocation&)>;

// The number of photos handled at once when the caller does not say: the CPUs this process
// may use, its CPU affinity lowered to its cgroup's CPU quota (run/process_resources.h).
int DefaultJobs();

// The memory that the photos handled at once may hold together, by their estimate, when the
// caller does not say: half of the memory this process may use, the physical memory or its
// cgroup's limit when that is smaller (no limit when unknown).
std::uint64_t DefaultMemoryBudget();

class ShrinkRun {
 public:
  // `settings` and `report` must outlive the run. jobs < 1 counts as 1.
  ShrinkRun(const ShrinkSettings& settings, RunReport& report, int jobs);
  ShrinkRun(const ShrinkSettings& settings, RunReport& report, int jobs, PhotoStep step);
  ~ShrinkRun();
  ShrinkRun(const ShrinkRun&) = delete;
  ShrinkRun& operator=(const ShrinkRun&) = delete;

  // With several jobs, photos wait for others to end rather than go over `bytes` together
  // (by their estimate; see EstimatePhotoMemory); a photo over it alone runs alone. 0 sets
  // no limit. Call before WalkFolder; the default is DefaultMemoryBudget().
  void SetMemoryBudget(std::uint64_t bytes);

  // Walks `folder` (an absolute path, the settings' m_strFolder: shards and the output folder
  // are judged relative to it) and returns when every photo begun has ended and the count
  // ahead of the walk has ended. Never throws for anything a single entry does; the tally
  // starts at 0. Each outcome's milliseconds are the wall time of its photo step.
  void WalkFolder(const std::string& folder);

  // For a watch (watch/folder_watch.h), which hands the run photos one by one as they
  // arrive. `path` is a photo under the run's folder that the watch found complete; unless
  // it is earlier work (this run's or another run's output, or a photo whose output is up
  // to date: IsEarlierWork), it is handed to the photo step as the walk hands a photo,
  // waiting while the pool is full, and after the same photo's earlier handling when that
  // is still going on. A photo gone meanwhile is dropped. Call from one thread, not during
  // WalkFolder.
  void HandArrival(const std::string& path);

  // Returns when every photo begun has ended.
  void WaitForPhotos();

  // For a watch: a photo that ends more than once is counted once, by its last outcome
  // (RunTally::CountEachPhotoOnce). Call before WalkFolder.
  void CountEachPhotoOnce();

  // Calls `speak` with the report, under the lock that keeps every call to it apart.
  void WithReport(const std::function<void(RunReport&)>& speak);

  double SavedKB() const;
  RunCounts Counts() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace shrinkwell
