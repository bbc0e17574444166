#include "report_file.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "json_text.h"
#include "report_open.h"

namespace shrinkwell::cli {
namespace {

// SIGPIPE held back from the writing thread for one write: a pipe whose reader went away
// fails the write with EPIPE, and the signal it raised for this thread is taken back, so
// that the process lives on to say so.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeHeld() {
    if (broke_ && !was_pending_) {
      const timespec now{};
      while (::sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;
  void Broke() { broke_ = true; }

 private:
  sigset_t pipe_, old_;
  bool was_pending_ = false;
  bool broke_ = false;
};

}  // namespace

std::unique_ptr<ReportFile> ReportFile::Open(const std::string& path, std::string& error,
                                             bool append, const std::string& folder, int stop_fd) {
  if (path == "-") {
    UniqueFd fd(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
    if (!fd.valid()) {
      error = std::string("cannot write the report to standard output: ") + std::strerror(errno);
      return nullptr;
    }
    return std::unique_ptr<ReportFile>(new ReportFile(std::move(fd), false));
  }
  UniqueFd fd = OpenReportPath(path, folder, append, stop_fd, error);
  if (!fd.valid()) return nullptr;
  const off_t end = append ? ::lseek(fd.get(), 0, SEEK_END) : 0;
  return std::unique_ptr<ReportFile>(
      new ReportFile(std::move(fd), true, end < 0 ? 0 : end, stop_fd));
}

ReportFile::~ReportFile() = default;

void ReportFile::WritePhoto(const PhotoOutcome& outcome) {
  WriteLine(JsonLine(PhotoRecord(outcome)));
}

void ReportFile::WriteFolder(const std::string& path, const std::string& reason) {
  WriteLine(JsonLine(FolderRecord(path, reason)));
}

void ReportFile::WritePassedOver(const std::string& path, PassedOver why) {
  WriteLine(JsonLine(PassedOverRecord(path, why)));
}

void ReportFile::WriteSummary(const RunSummary& summary) {
  WriteLine(JsonLine(SummaryRecord(summary)));
}

void ReportFile::WriteLine(const std::string& line) {
  if (!write_error_.empty()) return;  // after a failure, a line further on would leave a gap
  SigpipeHeld held;
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(fd_.get(), line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && WaitWritable()) continue;
    if (n <= 0) {
      if (n < 0 && errno == EPIPE) held.Broke();
      write_error_ = n < 0 && errno == EAGAIN
                         ? "its reader took nothing for " +
                               std::to_string(kDrainAfterStop.count()) + " s after the stop"
                     : n < 0 ? std::strerror(errno)
                             : "nothing written";
      if (written > 0 && own_file_) (void)::ftruncate(fd_.get(), end_);  // no half line at the end
      return;
    }
    written += static_cast<std::size_t>(n);
  }
  end_ += static_cast<long long>(written);
}

// A reader that does not keep up is waited for as long as the run goes on; once it is
// stopped, for kDrainAfterStop at most. False when the wait is over (errno stays EAGAIN).
bool ReportFile::WaitWritable() {
  auto deadline = std::chrono::steady_clock::now() + kDrainAfterStop;
  for (;;) {
    pollfd fds[2] = {{fd_.get(), POLLOUT, 0}, {stop_fd_, POLLIN, 0}};
    int timeout = -1;
    if (stopping_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      timeout = static_cast<int>(std::max<long long>(left.count(), 0));
    }
    const int ready = ::poll(fds, stopping_ || stop_fd_ < 0 ? 1 : 2, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0 && fds[0].revents != 0) return true;  // writable, or the write tells why not
    if (ready > 0 && !stopping_) {
      stopping_ = true;
      deadline = std::chrono::steady_clock::now() + kDrainAfterStop;
      continue;
    }
    errno = EAGAIN;
    return false;
  }
}

}  // namespace shrinkwell::cli
