// The photos of a watch that were closed after writing or renamed into place, waiting for
// their settle time: a photo is taken once it has been unchanged (the same file, size and
// modification time) for that long since the last sign of it. Writers that close a file
// and open it again (an SMB client setting times after the copy, a tool rewriting its
// metadata in place) are so let finish before the photo is read.
//
// Plain bookkeeping: the clock and the look at a file are the caller's, so that the rules
// can be tested without waiting. Not shared between threads.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace shrinkwell {

// What a look at a file shows of it; equal states mean it did not change in between.
struct FileState {
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t size = 0;
  std::int64_t mtime_sec = 0;
  std::int64_t mtime_nsec = 0;
  bool operator==(const FileState&) const = default;
};

class SettleQueue {
 public:
  using Clock = std::chrono::steady_clock;
  // The state of the file at a path now, or nothing when there is none.
  using Look = std::function<std::optional<FileState>(const std::string& path)>;

  // Photos wait `settle` each; at most `capacity` of them wait at once.
  SettleQueue(Clock::duration settle, std::size_t capacity)
      : settle_(settle), capacity_(capacity) {}

  // A sign of the photo at `path` at `now`, as `state` shows it: its settle time begins
  // anew. False when `capacity` photos wait already and this is not one of them.
  bool Note(const std::string& path, const FileState& state, Clock::time_point now);

  // Forgets the photos at `folder` and under it (a folder moved away).
  void ForgetUnder(const std::string& folder);
  void Clear();

  // The photos whose settle time ended by `now`, in the order they settled: each is looked
  // at again, and one that changed since it was noted waits a settle time more, one that is
  // gone is forgotten.
  std::vector<std::string> TakeSettled(Clock::time_point now, const Look& look);

  // When the next settle time ends, or nothing when no photo waits.
  std::optional<Clock::time_point> NextDue() const;
  std::size_t size() const { return waiting_.size(); }
  Clock::duration settle() const { return settle_; }

 private:
  struct Waiting {
    FileState state;
    std::uint64_t sign = 0;  // the Due record that is this photo's latest
  };
  struct Due {
    Clock::time_point at;
    std::string path;
    std::uint64_t sign;
  };
  void DropStale();

  const Clock::duration settle_;
  const std::size_t capacity_;
  std::unordered_map<std::string, Waiting> waiting_;
  // Every settle time is a sign's time plus the same duration, so they end in the order the
  // signs came: a queue, oldest first, with stale records skipped.
  std::deque<Due> due_;
  std::uint64_t signs_ = 0;
};

}  // namespace shrinkwell
