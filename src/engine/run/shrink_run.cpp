#include "run/shrink_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "fs/atomic_write.h"
#include "fs/written_files.h"
#include "photo/earlier_work.h"
#include "photo/output_target.h"
#include "photo/photo_location.h"
#include "photo/photo_memory.h"
#include "photo/shrink_photo.h"
#include "run/folder_walk.h"
#include "run/photo_count.h"
#include "run/photo_pool.h"
#include "run/process_resources.h"
#include "run/run_tally.h"
#include "run/waiting_window.h"
#include "run/walk_rules.h"

namespace shrinkwell {
namespace {

constexpr std::size_t kLookahead = 64;

const char* WhyThrown(const std::exception_ptr& thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (...) {
    return "an unexpected error";
  }
}

}  // namespace

int DefaultJobs() { return ReadProcessResources().cpus; }

// Half: the estimate counts a photo's pixels and coded bytes, not the rest of the process,
// and a cgroup's limit counts the page cache of the files read and written as well.
std::uint64_t DefaultMemoryBudget() { return ReadProcessResources().memory / 2; }

// The run: its walk visits the folder (FolderVisitor), photos wait in the window and are
// handled on the pool, and every outcome goes through the tally to the report.
class ShrinkRun::Impl : private FolderVisitor {
 public:
  Impl(const ShrinkSettings& settings, RunReport& report, int jobs, PhotoStep step)
      : settings_(settings),
        tally_(report),
        step_(std::move(step)),
        pool_(jobs, DefaultMemoryBudget()),
        window_(pool_, jobs > 1 ? kLookahead : 0,
                [this](PhotoLocation photo, std::uint64_t memory) {
                  HandPhoto(std::move(photo), memory);
                }) {
    if (!step_) {
      step_ = [this](const PhotoLocation& photo) {
        return ShrinkPhoto(photo, settings_, written_, [this] { return tally_.StopRequested(); });
      };
    }
  }

  // The count ahead of the walk ends with the walk: early when the run stops or fails,
  // otherwise by itself, so that its complete report comes before the run returns.
  void WalkTop(const std::string& folder) {
    PhotoCount count(
        settings_, folder, written_,
        [this](long found, bool complete) { tally_.PhotosFound(found, complete); },
        [this] { return tally_.StopRequested(); });
    bool walked = false;
    try {
      WalkRules rules(settings_, folder);
      WalkFolderTree(folder, rules, *this);
      window_.Drain([this] { return tally_.StopRequested(); });
      walked = true;
    } catch (...) {
      // Only running out of memory gets here; the photos still waiting will not begin.
      const char* why = WhyThrown(std::current_exception());
      for (const PhotoLocation& photo : window_.TakeWaiting()) {
        tally_.RecordThrown(photo.path, PhotoStatus::kReadFailed, why);
      }
    }
    pool_.Wait();
    if (walked && !tally_.StopRequested()) count.Wait();
  }

  // What throws here (running out of memory may) fails the photo, as in the walk.
  void HandArrival(const std::string& path) {
    try {
      HandArrivalOf(path);
    } catch (...) {
      ArrivalEnded(path);
      tally_.RecordThrown(path, PhotoStatus::kReadFailed, WhyThrown(std::current_exception()));
    }
  }

  // The photo's folder is opened beneath the run's folder, never by its path as text: a
  // folder on the way swapped for a symbolic link while the photo waited leads nowhere.
  // The run's folder is opened anew each time, not held: a folder held open is not told
  // removed to the watch until it is closed.
  void HandArrivalOf(const std::string& path) {
    const DirHandle root = DirHandle::Open(settings_.m_strFolder);
    PhotoLocation photo = LocateBeneath(root, settings_.m_strFolder, path);
    struct stat own {};
    if (!photo.dir->valid() ||
        ::fstatat(photo.dir->fd(), photo.name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) {
      if (photo.dir->valid() || errno == ELOOP) PassedOverEntry(path, PassedOver::kLink);
      return;  // gone, or led out of the folder
    }
    if (S_ISLNK(own.st_mode)) {
      PassedOverEntry(path, PassedOver::kLink);
      return;
    }
    if (written_.Contains(own.st_dev, own.st_ino)) return;
    {
      // One photo is never handled twice at once: the second waits for the first's output.
      std::unique_lock lock(arriving_mutex_);
      arriving_ended_.wait(lock, [&] { return !arriving_.contains(path); });
    }
    if (IsEarlierWork(photo, settings_)) return;
    const std::uint64_t memory = EstimatePhotoMemory(
        *photo.dir, photo.name.c_str(), static_cast<std::uint64_t>(own.st_size),
        static_cast<double>(settings_.m_fScale), OutputFormatOf(photo.name, settings_),
        settings_.m_eEffort == EncodeEffort::kMax, settings_.m_nTargetScore > 0);
    {
      std::lock_guard lock(arriving_mutex_);
      arriving_.insert(path);
    }
    if (!HandPhoto(std::move(photo), memory)) ArrivalEnded(path);
  }

  void WaitForPhotos() { pool_.Wait(); }
  void CountEachPhotoOnce() { tally_.CountEachPhotoOnce(); }
  void WithReport(const std::function<void(RunReport&)>& speak) { tally_.WithReport(speak); }
  void SetMemoryBudget(std::uint64_t bytes) { pool_.SetMemoryBudget(bytes); }
  double SavedKB() const { return tally_.SavedKB(); }
  RunCounts Counts() const { return tally_.Counts(); }

 private:
  bool Stopped() override { return tally_.StopRequested(); }
  void FolderBegun(const std::string& path) override { tally_.AddRow(LogRow::Folder(path)); }
  void FolderEnded(const std::string& /*path*/) override { tally_.Repaint(); }
  void FolderUnreadable(const std::string& path, int error) override {
    tally_.FolderFailed(path, error);
  }
  void PassedOverEntry(const std::string& path, PassedOver why) override {
    tally_.WithReport([&](RunReport& report) { report.EntryPassedOver(path, why); });
  }

  // What a killed run left behind is cleared away, except in a dry run, which changes nothing.
  void TempFile(const DirHandle& dir, const char* name) override {
    if (!settings_.m_bDryRun) RemoveStaleTempFile(dir, name);
  }

  void Photo(const PhotoLocation& photo) override {
    const char* name = photo.name.c_str();
    struct stat own {};
    if (::fstatat(photo.dir->fd(), name, &own, photo.follow_link ? 0 : AT_SYMLINK_NOFOLLOW) == 0 &&
        written_.Contains(own.st_dev, own.st_ino)) {
      return;  // this run wrote it
    }
    const std::uint64_t memory =
        window_.Chooses()
            ? EstimatePhotoMemory(*photo.dir, name, static_cast<std::uint64_t>(own.st_size),
                                  static_cast<double>(settings_.m_fScale),
                                  OutputFormatOf(photo.name, settings_),
                                  settings_.m_eEffort == EncodeEffort::kMax,
                                  settings_.m_nTargetScore > 0, photo.follow_link)
            : 0;
    window_.Add(photo, memory);
  }

  void EntryFailed(const std::string& path) override {
    tally_.RecordThrown(path, PhotoStatus::kReadFailed, WhyThrown(std::current_exception()));
  }

  PhotoOutcome TimedStep(const PhotoLocation& photo) {
    const auto begun = std::chrono::steady_clock::now();
    PhotoOutcome outcome = step_(photo);
    outcome.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
    return outcome;
  }

  // Answers whether the photo was begun (not when the run stopped while it waited).
  bool HandPhoto(PhotoLocation photo, std::uint64_t memory) {
    return pool_.Submit(
        [this, photo = std::move(photo)] {
          try {
            tally_.Record(TimedStep(photo));
          } catch (...) {
            tally_.RecordThrown(photo.path, PhotoStatus::kReadFailed,
                                WhyThrown(std::current_exception()));
          }
          ArrivalEnded(photo.path);
        },
        memory, [this] { return !tally_.StopRequested(); });
  }

  void ArrivalEnded(const std::string& path) noexcept {
    {
      std::lock_guard lock(arriving_mutex_);
      if (arriving_.erase(path) == 0) return;
    }
    arriving_ended_.notify_all();
  }

  const ShrinkSettings& settings_;
  RunTally tally_;
  // The photos a watch handed that have not ended yet.
  std::mutex arriving_mutex_;
  std::condition_variable arriving_ended_;
  std::set<std::string> arriving_;
  PhotoStep step_;
  WrittenFiles written_;
  PhotoPool pool_;  // its destructor waits for tasks that use the members above
  WaitingWindow window_;
};

ShrinkRun::ShrinkRun(const ShrinkSettings& settings, RunReport& report, int jobs)
    : ShrinkRun(settings, report, jobs, nullptr) {}

ShrinkRun::ShrinkRun(const ShrinkSettings& settings, RunReport& report, int jobs, PhotoStep step)
    : impl_(std::make_unique<Impl>(settings, report, jobs, std::move(step))) {}

ShrinkRun::~ShrinkRun() = default;

void ShrinkRun::SetMemoryBudget(std::uint64_t bytes) { impl_->SetMemoryBudget(bytes); }
void ShrinkRun::WalkFolder(const std::string& folder) { impl_->WalkTop(folder); }
void ShrinkRun::HandArrival(const std::string& path) { impl_->HandArrival(path); }
void ShrinkRun::WaitForPhotos() { impl_->WaitForPhotos(); }
void ShrinkRun::CountEachPhotoOnce() { impl_->CountEachPhotoOnce(); }
void ShrinkRun::WithReport(const std::function<void(RunReport&)>& speak) {
  impl_->WithReport(speak);
}
double ShrinkRun::SavedKB() const { return impl_->SavedKB(); }
RunCounts ShrinkRun::Counts() const { return impl_->Counts(); }

}  // namespace shrinkwell
