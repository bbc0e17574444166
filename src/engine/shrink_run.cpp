#include "shrink_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "atomic_write.h"
#include "folder_entries.h"
#include "output_target.h"
#include "photo_count.h"
#include "photo_memory.h"
#include "photo_pool.h"
#include "shrink_photo.h"
#include "walk_rules.h"
#include "written_files.h"

namespace shrinkwell {
namespace {

constexpr std::size_t kLookahead = 64;

}  // namespace

int DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

std::uint64_t DefaultMemoryBudget() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) / 2;
}

class ShrinkRun::Impl {
 public:
  Impl(const ShrinkSettings& settings, RunReport& report, int jobs, PhotoStep step)
      : settings_(settings),
        report_(report),
        step_(std::move(step)),
        window_(jobs > 1 ? kLookahead : 0),
        pool_(jobs, DefaultMemoryBudget()) {
    if (!step_) {
      step_ = [this](const PhotoLocation& photo) {
        return ShrinkPhoto(photo, settings_, written_);
      };
    }
  }

  // The count ahead of the walk ends with the walk: early when the run stops or fails,
  // otherwise by itself, so that its complete report comes before the run returns.
  void WalkTop(const std::string& folder) {
    rules_.emplace(settings_, folder);
    PhotoCount count(
        settings_, folder, written_,
        [this](long found, bool complete) {
          std::lock_guard lock(report_mutex_);
          report_.PhotosFound(found, complete);
        },
        [this] { return StopRequested(); });
    bool walked = false;
    try {
      WalkDir(folder, nullptr, {});
      Drain();
      walked = true;
    } catch (...) {
      // Only running out of memory gets here; the run ends with what it has done.
    }
    pool_.Wait();
    if (walked && !StopRequested()) count.Wait();
  }

  void SetMemoryBudget(std::uint64_t bytes) { pool_.SetMemoryBudget(bytes); }

  double SavedKB() const {
    std::lock_guard lock(report_mutex_);
    return saved_kb_;
  }
  RunCounts Counts() const {
    std::lock_guard lock(report_mutex_);
    return counts_;
  }

 private:
  bool StopRequested() const {
    std::lock_guard lock(report_mutex_);
    return report_.StopRequested();
  }

  void AddLine(const std::string& line) {
    std::lock_guard lock(report_mutex_);
    report_.AddLine(line);
    report_.Repaint();
  }

  void Repaint() {
    std::lock_guard lock(report_mutex_);
    report_.Repaint();
  }

  void Record(const PhotoOutcome& outcome) {
    const std::string line = FormatOutcomeLine(outcome);
    std::lock_guard lock(report_mutex_);
    report_.AddLine(line);
    switch (outcome.status) {
      case PhotoStatus::kReadFailed:
        ++counts_.read_failed;
        break;
      case PhotoStatus::kPassed:
        ++counts_.passed;
        break;
      case PhotoStatus::kSaveFailed:
        ++counts_.save_failed;
        break;
      case PhotoStatus::kDone:
        ++counts_.done;
        saved_kb_ += outcome.TallyKB();
        report_.ShowSaved(saved_kb_);
        break;
    }
    if (outcome.status == PhotoStatus::kDone || outcome.status == PhotoStatus::kSaveFailed) {
      report_.Repaint();
    }
    report_.PhotoEnded(outcome);
  }

  PhotoOutcome TimedStep(const PhotoLocation& photo) {
    const auto begun = std::chrono::steady_clock::now();
    PhotoOutcome outcome = step_(photo);
    outcome.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
    return outcome;
  }

  // A failure inside one photo abandons that photo without a line.
  void HandPhoto(PhotoLocation photo, std::uint64_t memory) {
    pool_.Submit(
        [this, photo = std::move(photo)] {
          try {
            Record(TimedStep(photo));
          } catch (...) {
          }
        },
        memory, [this] { return !StopRequested(); });
  }

  // With several jobs, photos met by the walk wait in a small window; the largest that the
  // memory budget lets begin is begun first, so that a big photo met late does not leave
  // the other cores idle at the end of the run, and two big ones are not decoded at once.
  // Only names and estimates wait there, never pixels.
  struct PendingPhoto {
    PhotoLocation location;
    std::uint64_t memory;
  };
  void Queue(PhotoLocation photo, std::uint64_t memory) {
    pending_.push_back({std::move(photo), memory});
    if (pending_.size() > window_) BeginOnePending();
  }
  void Drain() {
    while (!pending_.empty() && !StopRequested()) BeginOnePending();
    pending_.clear();
  }
  void BeginOnePending() {
    std::sort(pending_.begin(), pending_.end(),
              [](const auto& a, const auto& b) { return a.memory > b.memory; });
    std::vector<std::uint64_t> memory(pending_.size());
    std::transform(pending_.begin(), pending_.end(), memory.begin(),
                   [](const PendingPhoto& p) { return p.memory; });
    const std::size_t chosen = pool_.WaitToStart(memory);
    PendingPhoto next = std::move(pending_[chosen]);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(chosen));
    HandPhoto(std::move(next.location), next.memory);
  }

  void WalkDir(const std::string& path, const DirHandle* parent, const std::string& name);
  void WalkEntries(const std::string& path, const std::shared_ptr<const DirHandle>& dir);
  void HandleEntry(const std::string& path, const std::shared_ptr<const DirHandle>& dir,
                   const dirent& entry);

  const ShrinkSettings& settings_;
  RunReport& report_;
  PhotoStep step_;
  WrittenFiles written_;
  std::optional<WalkRules> rules_;  // walk thread only
  mutable std::mutex report_mutex_;
  double saved_kb_ = 0.0;
  RunCounts counts_;
  const std::size_t window_;
  std::vector<PendingPhoto> pending_;  // walk thread only
  PhotoPool pool_;  // last: its destructor waits for tasks that use the members above
};

void ShrinkRun::Impl::WalkDir(const std::string& path, const DirHandle* parent,
                              const std::string& name) {
  if (parent != nullptr && !rules_->MayOpenFolder(*parent, name.c_str(), path)) return;
  DirHandle opened = parent != nullptr ? parent->OpenChild(name) : DirHandle::Open(path);
  struct stat identity {};
  if (opened.valid() && ::fstat(opened.fd(), &identity) == 0 && !rules_->EntersFolder(identity)) {
    return;
  }
  AddLine(path);
  if (!opened.valid()) return;
  WalkEntries(path, std::make_shared<const DirHandle>(std::move(opened)));
  Repaint();
}

void ShrinkRun::Impl::WalkEntries(const std::string& path,
                                  const std::shared_ptr<const DirHandle>& dir) {
  DirStream stream = OpenEntries(*dir);
  if (!stream) return;
  while (!StopRequested()) {
    const dirent* entry = ::readdir(stream.get());
    if (entry == nullptr) break;
    if (IsDotOrDotDot(entry->d_name)) continue;
    try {
      HandleEntry(path, dir, *entry);
    } catch (...) {
      // The entry is abandoned without a line; the walk goes on.
    }
  }
}

void ShrinkRun::Impl::HandleEntry(const std::string& path,
                                  const std::shared_ptr<const DirHandle>& dir,
                                  const dirent& entry) {
  const std::string child = JoinPath(path, entry.d_name);
  if (LeadsToFolder(*dir, entry)) {
    if (rules_->Recursive() && !StopRequested()) WalkDir(child, dir.get(), entry.d_name);
    return;
  }
  // What a killed run left behind is cleared away, except in a dry run, which changes nothing.
  if (IsTempFileName(entry.d_name)) {
    if (!settings_.m_bDryRun) RemoveStaleTempFile(*dir, entry.d_name);
    return;
  }
  if (!rules_->IsPhoto(child, entry.d_name)) return;
  struct stat own {};
  if (::fstatat(dir->fd(), entry.d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 &&
      written_.Contains(own.st_dev, own.st_ino)) {
    return;  // this run wrote it
  }
  const std::uint64_t memory =
      window_ > 0 ? EstimatePhotoMemory(*dir, entry.d_name, static_cast<std::uint64_t>(own.st_size),
                                        static_cast<double>(settings_.m_fScale),
                                        OutputFormatOf(entry.d_name, settings_),
                                        settings_.m_eEffort == EncodeEffort::kMax)
                  : 0;
  Queue(PhotoLocation{dir, entry.d_name, child}, memory);
}

ShrinkRun::ShrinkRun(const ShrinkSettings& settings, RunReport& report, int jobs)
    : ShrinkRun(settings, report, jobs, nullptr) {}

ShrinkRun::ShrinkRun(const ShrinkSettings& settings, RunReport& report, int jobs, PhotoStep step)
    : impl_(std::make_unique<Impl>(settings, report, jobs, std::move(step))) {}

ShrinkRun::~ShrinkRun() = default;

void ShrinkRun::SetMemoryBudget(std::uint64_t bytes) { impl_->SetMemoryBudget(bytes); }
void ShrinkRun::WalkFolder(const std::string& folder) { impl_->WalkTop(folder); }
double ShrinkRun::SavedKB() const { return impl_->SavedKB(); }
RunCounts ShrinkRun::Counts() const { return impl_->Counts(); }

}  // namespace shrinkwell
