// Owned file descriptors, and an open folder that photos are read and written relative to.
#pragma once

#include <string>
#include <utility>

namespace shrinkwell {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset();

 private:
  int fd_ = -1;
};

// An open folder. Every photo operation goes through openat()-style calls on it.
class DirHandle {
 public:
  DirHandle() = default;  // none open
  explicit DirHandle(UniqueFd fd) : fd_(std::move(fd)) {}
  int fd() const { return fd_.get(); }
  bool valid() const { return fd_.valid(); }

  // Opens `path` as a folder (following symbolic links: the path is the user's own choice);
  // invalid on failure.
  static DirHandle Open(const std::string& path);
  // Opens the folder `name` inside this one; a symbolic link is not followed (ELOOP), so
  // that a folder reached this way is always one inside this one. Invalid on failure.
  DirHandle OpenChild(const std::string& name) const;
  // Opens the folder `name` inside this one, following a symbolic link wherever it leads;
  // only for a walk whose user asked for links to be followed.
  DirHandle OpenLinkedChild(const std::string& name) const;

 private:
  UniqueFd fd_;
};

}  // namespace shrinkwell
