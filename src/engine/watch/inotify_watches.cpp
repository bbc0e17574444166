#include "watch/inotify_watches.h"

#include <sys/inotify.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace shrinkwell {
namespace {

// What a folder's watch reports: a file closed after writing, a name moved in or out, a name
// made (for new subfolders), and the folder itself removed or moved. Not IN_MODIFY: the
// settle time looks at a file again instead of counting its writes.
constexpr std::uint32_t kWatchedEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                         IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                         IN_EXCL_UNLINK;

long ReadLimit(const char* file) {
  std::ifstream in(file);
  long value = -1;
  return (in >> value) ? value : -1;
}

}  // namespace

InotifyWatches::InotifyWatches() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

InotifyWatches::Added InotifyWatches::Add(const DirHandle& dir, const std::string& path,
                                          std::string& error) {
  const std::string opened = "/proc/self/fd/" + std::to_string(dir.fd());
  const int wd = ::inotify_add_watch(fd_.get(), opened.c_str(), kWatchedEvents);
  if (wd < 0) {
    switch (errno) {
      case ENOENT:
      case ENOTDIR:
      case EACCES:  // the walk reports a folder it cannot open
        return Added::kGone;
      case ENOSPC:
        error = "cannot watch " + path + ": " + WatchLimitWords(paths_.size());
        return Added::kFailed;
      default:
        error = "cannot watch " + path + ": " + std::strerror(errno);
        return Added::kFailed;
    }
  }
  if (!paths_.emplace(wd, path).second) return Added::kKnown;
  Counted();
  return Added::kNew;
}

void InotifyWatches::RemoveUnder(const std::string& folder) {
  const std::string prefix = folder + "/";
  std::vector<int> gone;
  for (const auto& [wd, path] : paths_) {
    if (path == folder || path.starts_with(prefix)) gone.push_back(wd);
  }
  for (const int wd : gone) {
    ::inotify_rm_watch(fd_.get(), wd);
    paths_.erase(wd);
  }
  Counted();
}

const std::string* InotifyWatches::PathOf(int wd) const {
  const auto found = paths_.find(wd);
  return found == paths_.end() ? nullptr : &found->second;
}

std::string WatchLimitWords(std::size_t watched) {
  // The system-wide setting, and within a user namespace the tighter one of the namespace.
  long limit = ReadLimit("/proc/sys/fs/inotify/max_user_watches");
  const long in_namespace = ReadLimit("/proc/sys/user/max_inotify_watches");
  if (in_namespace >= 0 && (limit < 0 || in_namespace < limit)) limit = in_namespace;
  const std::string limit_text = limit >= 0 ? std::to_string(limit) : "unknown";
  const long raised = limit > 0 ? std::max(limit * 2, static_cast<long>(watched) * 2) : 524288;
  return "the limit of inotify watches is reached (fs.inotify.max_user_watches is " + limit_text +
         ", counting every watch of this user's programs; " + std::to_string(watched) +
         " folders are watched here); raise it: sudo sysctl fs.inotify.max_user_watches=" +
         std::to_string(raised);
}

}  // namespace shrinkwell
