#include "watch/watch_events.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "fs/beneath.h"
#include "fs/folder_entries.h"
#include "run/folder_walk.h"
#include "run/walk_rules.h"
#include "watch/sync_temp_names.h"

namespace shrinkwell {
namespace {

constexpr char kTooManyWaiting[] = "more photos than the watch keeps waiting arrived at once";

// A link is never a photo that arrived: it is not looked through.
std::optional<FileState> LookAt(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileState{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec,
                   info.st_mtim.tv_nsec};
}

}  // namespace

// A walk that watches every folder it enters; in a new folder it also offers the photos it
// meets, which were made before the folder's watch could tell of them.
class WatchEvents::TreeVisitor final : public FolderVisitor {
 public:
  TreeVisitor(WatchEvents& events, bool offer) : events_(events), offer_(offer) {}
  const std::string& error() const { return error_; }

  bool Stopped() override { return !error_.empty(); }
  // Add sets the error when it fails.
  void FolderOpened(const DirHandle& dir, const std::string& path) override {
    events_.watches_.Add(dir, path, error_);
  }
  // The run's own walk tells of what it passes over; a new folder's are told here.
  void PassedOverEntry(const std::string& path, PassedOver why) override {
    if (offer_) events_.run_.WithReport([&](RunReport& report) { report.EntryPassedOver(path, why); });
  }
  // The run's own walk tells of the folders it cannot open; a new folder's are told here.
  void FolderUnreadable(const std::string& path, int error) override {
    if (!offer_) return;
    const std::string reason = std::strerror(error);
    events_.run_.WithReport([&](RunReport& report) { report.FolderFailed(path, reason); });
  }
  void Photo(const PhotoLocation& photo) override {
    if (offer_) events_.Offer(photo.path, photo.name.c_str());
  }
  // An entry whose handling threw (out of memory) is met again by the rescan.
  void EntryFailed(const std::string& /*path*/) override {
    if (offer_) events_.Overflowed("out of memory while a new folder was walked");
  }

 private:
  WatchEvents& events_;
  const bool offer_;
  std::string error_;
};

WatchEvents::WatchEvents(const ShrinkSettings& settings, ShrinkRun& run, ArrivalQueue& arrivals,
                         std::chrono::milliseconds settle, std::size_t capacity, int stop_fd)
    : settings_(settings),
      root_(settings.m_strFolder),
      run_(run),
      arrivals_(arrivals),
      rules_(settings, root_),
      stop_fd_(stop_fd),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      settling_(settle, capacity) {}

WatchEvents::~WatchEvents() {
  if (!thread_.joinable()) return;
  const std::uint64_t one = 1;
  (void)!::write(wake_.get(), &one, sizeof one);
  thread_.join();
}

std::string WatchEvents::WatchTree() {
  if (!watches_.valid() || !wake_.valid()) {
    return std::string("cannot watch for new photos: inotify: ") + std::strerror(errno);
  }
  WalkRules rules(settings_, root_);
  TreeVisitor visitor(*this, false);
  WalkFolderTree(root_, rules, visitor);
  return visitor.error();
}

void WatchEvents::Start() {
  thread_ = std::thread([this] {
    try {
      Loop();
    } catch (...) {
      End("the watch ran out of memory");
    }
  });
}

void WatchEvents::Loop() {
  while (!ended_) {
    int timeout = -1;
    if (const auto due =
            overflowed_ ? std::optional(quiet_since_ + settling_.settle()) : settling_.NextDue()) {
      const auto wait = *due - SettleQueue::Clock::now();
      timeout = wait.count() <= 0
                    ? 0
                    : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
    }
    std::array<pollfd, 3> fds{pollfd{watches_.fd(), POLLIN, 0}, pollfd{wake_.get(), POLLIN, 0},
                              pollfd{stop_fd_, POLLIN, 0}};
    const int ready = ::poll(fds.data(), stop_fd_ >= 0 ? 3 : 2, timeout);
    if (ready < 0 && errno != EINTR) return End(std::string("poll: ") + std::strerror(errno));
    if (fds[1].revents != 0 || (stop_fd_ >= 0 && fds[2].revents != 0)) return End("");
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) ReadEvents();
    const auto now = SettleQueue::Clock::now();
    if (overflowed_) {
      if (now - quiet_since_ >= settling_.settle()) Rescan();
      continue;
    }
    for (std::string& path : settling_.TakeSettled(now, LookAt)) {
      if (!arrivals_.Push(std::move(path))) {
        Overflowed(kTooManyWaiting);
        break;
      }
    }
  }
}

void WatchEvents::ReadEvents() {
  alignas(inotify_event) std::array<char, 64 * 1024> buffer;
  for (;;) {
    const ssize_t length = ::read(watches_.fd(), buffer.data(), buffer.size());
    if (length < 0 && errno == EINTR) continue;
    if (length <= 0) return;  // EAGAIN: all read
    for (ssize_t at = 0; at < length && !ended_;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      Event(*event);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

void WatchEvents::Event(const inotify_event& event) {
  if ((event.mask & IN_Q_OVERFLOW) != 0) {
    return Overflowed("the kernel's queue of changes overflowed");
  }
  if ((event.mask & IN_IGNORED) != 0) {
    // The kernel ended a watch: its folder was removed, or its file system unmounted.
    const std::string* gone = watches_.PathOf(event.wd);
    if (gone != nullptr && *gone == root_) return End("the folder " + root_ + " is gone");
    watches_.Forget(event.wd);
    return;
  }
  if (overflowed_) quiet_since_ = SettleQueue::Clock::now();
  const std::string* known = watches_.PathOf(event.wd);
  if (known == nullptr) return;
  const std::string folder = *known;
  if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
    // A subfolder's move or removal is told by its parent's watch, or by IN_IGNORED.
    if (folder == root_) End("the folder " + root_ + " was removed or moved away");
    return;
  }
  if (event.len == 0 || event.name[0] == '\0') return;
  const std::string path = JoinPath(folder, event.name);
  if ((event.mask & IN_ISDIR) != 0) {
    if ((event.mask & IN_MOVED_FROM) != 0) {
      watches_.RemoveUnder(path);
      settling_.ForgetUnder(path);
    } else if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
      NewFolder(folder, event.name, path);
    }
    return;
  }
  if ((event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0) Offer(path, event.name);
  // A link is made in one step and never closed after writing: Offer names it, as the walk
  // would. A file made is offered only once it is closed or renamed into place.
  struct stat made {};
  if ((event.mask & IN_CREATE) != 0 && ::lstat(path.c_str(), &made) == 0 && S_ISLNK(made.st_mode)) {
    Offer(path, event.name);
  }
}

// The parent is opened beneath the watched folder, never by its path as text.
void WatchEvents::NewFolder(const std::string& parent, const char* name, const std::string& path) {
  if (settings_.m_bRecursive == 0) return;
  const std::string prefix = root_.ends_with('/') ? root_ : root_ + "/";
  if (parent != root_ && !parent.starts_with(prefix)) return;
  // The watched folder is opened anew, not held: one held open is not told removed until
  // it is closed.
  const DirHandle parent_dir = OpenFolderBeneath(
      DirHandle::Open(root_), parent == root_ ? std::string_view() : std::string_view(parent).substr(prefix.size()),
      LinksBeneath::kRefused);
  if (!parent_dir.valid()) return;
  WalkRules rules(settings_, root_);  // a walk's own: it remembers the folders it entered
  TreeVisitor visitor(*this, true);
  WalkFolderTree(parent_dir, name, path, rules, visitor);
  if (!visitor.error().empty()) End(visitor.error());
}

void WatchEvents::Offer(const std::string& path, const char* name) {
  if (overflowed_ || IsSyncTempName(name)) return;  // the rescan will meet it
  if (!rules_.IsPhoto(path, name)) return;
  const std::optional<FileState> state = LookAt(path);
  if (!state) {
    struct stat own {};
    if (::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) {
      run_.WithReport([&](RunReport& report) { report.EntryPassedOver(path, PassedOver::kLink); });
    }
    return;
  }
  if (!settling_.Note(path, *state, SettleQueue::Clock::now())) {
    Overflowed(kTooManyWaiting);
  }
}

void WatchEvents::Overflowed(const std::string& why) {
  settling_.Clear();
  if (!overflowed_) overflow_why_ = why;
  overflowed_ = true;
  quiet_since_ = SettleQueue::Clock::now();
}

void WatchEvents::Rescan() {
  overflowed_ = false;
  // New folders may be among what the kernel dropped: the tree is watched anew, then run.
  WalkRules rules(settings_, root_);
  TreeVisitor visitor(*this, false);
  WalkFolderTree(root_, rules, visitor);
  if (!visitor.error().empty()) return End(visitor.error());
  run_.WithReport([&](RunReport& report) { report.WatchRescan(overflow_why_); });
  arrivals_.Rescan();
}

void WatchEvents::End(const std::string& error) {
  ended_ = true;
  arrivals_.End(error);
}

}  // namespace shrinkwell
