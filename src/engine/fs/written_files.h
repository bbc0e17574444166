// The files a run has written, by identity (device and inode), so that the walk never
// hands a file back that the same run wrote. Safe to use from several threads.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <set>
#include <utility>

namespace shrinkwell {

class WrittenFiles {
 public:
  void Add(dev_t device, ino_t inode);
  bool Contains(dev_t device, ino_t inode) const;
  bool Empty() const;

 private:
  mutable std::mutex mutex_;
  std::set<std::pair<dev_t, ino_t>> files_;
};

}  // namespace shrinkwell
