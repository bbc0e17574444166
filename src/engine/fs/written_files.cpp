#include "fs/written_files.h"

namespace shrinkwell {

void WrittenFiles::Add(dev_t device, ino_t inode) {
  std::lock_guard lock(mutex_);
  files_.emplace(device, inode);
}

bool WrittenFiles::Contains(dev_t device, ino_t inode) const {
  std::lock_guard lock(mutex_);
  return files_.contains({device, inode});
}

bool WrittenFiles::Empty() const {
  std::lock_guard lock(mutex_);
  return files_.empty();
}

}  // namespace shrinkwell
