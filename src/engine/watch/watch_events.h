// The event side of a watch: its inotify watches over the folder tree, the photos settling,
// and a thread of its own that reads the kernel's events, adds watches for new folders and
// walks them, and hands what settled to the arrival queue. It never handles a photo itself.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "fs/dir_handle.h"
#include "run/shrink_run.h"
#include "run/walk_rules.h"
#include "shrink_settings.h"
#include "watch/arrival_queue.h"
#include "watch/inotify_watches.h"
#include "watch/settle_queue.h"

struct inotify_event;

namespace shrinkwell {

class WatchEvents {
 public:
  // `run` hears of folders that a walk of a new folder cannot open; `arrivals` gets what
  // settled. Both, and `settings`, must outlive this.
  WatchEvents(const ShrinkSettings& settings, ShrinkRun& run, ArrivalQueue& arrivals,
              std::chrono::milliseconds settle, std::size_t capacity, int stop_fd);
  ~WatchEvents();  // ends the thread
  WatchEvents(const WatchEvents&) = delete;
  WatchEvents& operator=(const WatchEvents&) = delete;

  // Watches the whole tree (before the thread starts); answers why it could not, or "".
  std::string WatchTree();
  // Starts the thread, which runs until the stop descriptor becomes readable or the watch
  // cannot go on; either way it ends the arrival queue.
  void Start();

  long FoldersWatched() const { return static_cast<long>(watches_.Count()); }

 private:
  class TreeVisitor;

  void Loop();
  void ReadEvents();
  void Event(const inotify_event& event);
  void NewFolder(const std::string& parent, const char* name, const std::string& path);
  void Offer(const std::string& path, const char* name);
  // Too much at once (`why`): the photos settling are dropped, and once no event has come
  // for a settle time (the burst is over, its files whole), Rescan watches the tree anew
  // and has a whole run stand in for what was dropped.
  void Overflowed(const std::string& why);
  void Rescan();
  void End(const std::string& error);

  const ShrinkSettings& settings_;
  const std::string root_;
  ShrinkRun& run_;
  ArrivalQueue& arrivals_;
  const WalkRules rules_;  // for the names met one by one
  const int stop_fd_;
  UniqueFd wake_;  // written by the destructor to end the thread
  InotifyWatches watches_;
  SettleQueue settling_;
  bool overflowed_ = false;  // the thread's, as the rest below
  SettleQueue::Clock::time_point quiet_since_{};
  std::string overflow_why_;
  bool ended_ = false;
  std::thread thread_;
};

}  // namespace shrinkwell
