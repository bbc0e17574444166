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
  explicit DirHandle(UniqueFd fd) : fd_(std::move(fd)) {}
  int fd() const { return fd_.get(); }
  bool valid() const { return fd_.valid(); }

  // Opens `path` as a folder (following symbolic links); invalid on failure.
  static DirHandle Open(const std::string& path);
  // Opens the folder `name` inside this one (following symbolic links); invalid on failure.
  DirHandle OpenChild(const std::string& name) const;

 private:
  UniqueFd fd_;
};

}  // namespace shrinkwell
