// The folders a watch watches, through one inotify instance: a watch per folder (inotify
// does not recurse), and the path each one stands for, so that an event's name becomes a
// path the run can show.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "fs/dir_handle.h"

namespace shrinkwell {

class InotifyWatches {
 public:
  enum class Added {
    kNew,     // watched from now on
    kKnown,   // already watched, maybe under another path: nothing changed
    kGone,    // no longer there, or no folder: nothing to watch
    kFailed,  // could not be watched; the watch cannot keep its promise (see error)
  };

  // Opens the inotify instance (non-blocking, closed on exec); valid() tells.
  InotifyWatches();
  bool valid() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }

  // Watches the open folder `dir`, shown as `path`: the very folder the walk opened, so that
  // a name swapped for a link meanwhile cannot lead the watch out of the tree. kFailed sets
  // `error` to one line: for the system's limit of watches, which watches it is and how to
  // raise it.
  Added Add(const DirHandle& dir, const std::string& path, std::string& error);

  // Stops watching the folder at `folder` and every folder under it (moved away).
  void RemoveUnder(const std::string& folder);
  // The kernel ended the watch `wd` (its folder was removed): forgets it.
  void Forget(int wd) {
    paths_.erase(wd);
    Counted();
  }

  // The path watch `wd` stands for, or null for one no longer known.
  const std::string* PathOf(int wd) const;
  // The folders watched; unlike the rest, may be read from any thread.
  std::size_t Count() const { return count_.load(); }

 private:
  void Counted() { count_.store(paths_.size()); }

  UniqueFd fd_;
  std::unordered_map<int, std::string> paths_;
  std::atomic<std::size_t> count_{0};
};

// Why a watch could not be added when the system's limit was reached, with `watched`
// folders watched so far: the limit in force and the line that raises it.
std::string WatchLimitWords(std::size_t watched);

}  // namespace shrinkwell
