// What a watch's event thread hands the thread that runs photos: the photos that settled,
// in the order they did; a rescan when the kernel dropped events or too many photos waited;
// a moment of rest once the photos that arrived were all taken; and the end. Bounded: past
// its capacity the caller asks for a rescan, which finds the photos again.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace shrinkwell {

class ArrivalQueue {
 public:
  struct Next {
    enum class Kind { kPhoto, kRescan, kIdle, kEnd };
    Kind kind;
    std::string path;  // kPhoto's
  };

  explicit ArrivalQueue(std::size_t capacity) : capacity_(capacity) {}

  // False, and nothing kept, when `capacity` photos wait already: the caller falls back to
  // a rescan.
  bool Push(std::string path);
  void Rescan();
  // Ends the watch: `error` is why it cannot go on, or "" for a stop. The first end counts.
  void End(const std::string& error);

  // Waits for what comes next: the end before anything, then a rescan, then the photos in
  // order; kIdle once after the last photo taken (and at first), while nothing else comes.
  Next Take();

  bool Ended() const;
  std::string EndError() const;

 private:
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> photos_;
  bool rescan_ = false;
  bool ended_ = false;
  bool rested_ = false;  // kIdle was told since the last photo taken (or the first run)
  std::string error_;
};

}  // namespace shrinkwell
