#include "run/photo_count.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <system_error>
#include <utility>

#include "fs/dir_handle.h"
#include "run/folder_walk.h"
#include "run/walk_rules.h"

namespace shrinkwell {
namespace {

// A few reports a second: enough for a progress display, too few to cost the run anything.
constexpr std::chrono::milliseconds kReportInterval{200};

using Clock = std::chrono::steady_clock;

// The count's visitor of the run's walk: it counts the files the run would hand to the
// photo step, and reports a few times a second.
class CountVisitor : public FolderVisitor {
 public:
  CountVisitor(const WrittenFiles& written, const std::atomic<bool>& cancelled,
               PhotoCount::ReportFound& report, PhotoCount::StopRequested& stop_requested)
      : written_(written),
        cancelled_(cancelled),
        report_(report),
        stop_requested_(stop_requested),
        next_report_(Clock::now()) {}  // the first entry looks at the stop flag

  void Run(const ShrinkSettings& settings, const std::string& root) {
    WalkRules rules(settings, root);
    WalkFolderTree(root, rules, *this);
    if (!ended_) report_(found_, true);
  }

  // Reports when one is due, and answers whether the count is to end early.
  bool Stopped() override {
    if (!ended_ && cancelled_.load(std::memory_order_relaxed)) ended_ = true;
    if (ended_ || Clock::now() < next_report_) return ended_;
    next_report_ = Clock::now() + kReportInterval;
    if (stop_requested_()) {
      ended_ = true;
    } else if (found_ != reported_) {
      reported_ = found_;
      report_(found_, false);
    }
    return ended_;
  }

  void Photo(const PhotoLocation& photo) override {
    if (!WrittenByRun(*photo.dir, photo.name.c_str())) ++found_;
  }

 private:
  // Once the run has written anything, a name may be one of its outputs.
  bool WrittenByRun(const DirHandle& dir, const char* name) const {
    if (written_.Empty()) return false;
    struct stat own {};
    return ::fstatat(dir.fd(), name, &own, AT_SYMLINK_NOFOLLOW) == 0 &&
           written_.Contains(own.st_dev, own.st_ino);
  }

  const WrittenFiles& written_;
  const std::atomic<bool>& cancelled_;
  PhotoCount::ReportFound& report_;
  PhotoCount::StopRequested& stop_requested_;
  Clock::time_point next_report_;
  long found_ = 0;
  long reported_ = 0;
  bool ended_ = false;
};

}  // namespace

PhotoCount::PhotoCount(const ShrinkSettings& settings, std::string root,
                       const WrittenFiles& written, ReportFound report,
                       StopRequested stop_requested) {
  try {
    thread_ =
        std::thread([this, &settings, &written, root = std::move(root), report = std::move(report),
                     stop_requested = std::move(stop_requested)]() mutable {
          try {
            CountVisitor(written, cancelled_, report, stop_requested).Run(settings, root);
          } catch (...) {
            // Out of memory: the count ends without its complete report; the run goes on.
          }
        });
  } catch (const std::system_error&) {
    // No thread to spare: the run goes on without a count.
  }
}

PhotoCount::~PhotoCount() {
  cancelled_ = true;
  Wait();
}

void PhotoCount::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace shrinkwell
