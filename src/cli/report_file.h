// The --report file: JSON Lines, one object per photo as it ends, then one summary. Each
// line goes to the file in one write(2) of the whole line, unbuffered, so a run killed at
// any moment leaves whole lines only: a valid prefix of the report. A file opened by name
// (see report_open.h) is written without blocking: a FIFO or pipe whose reader does not keep
// up is waited for until the stop, and then for kDrainAfterStop at most; a reader that goes
// away fails the line (EPIPE), never the process (SIGPIPE).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "fs/dir_handle.h"
#include "photo_outcome.h"
#include "report_records.h"

namespace shrinkwell::cli {

// How long a line waits for a reader that takes nothing, once the run is stopped.
inline constexpr std::chrono::seconds kDrainAfterStop{2};

class ReportFile {
 public:
  // Creates or empties `path` (with `append`, keeps what it holds and writes after it, as a
  // watch does across its restarts); on failure answers null and sets `error` to one line.
  // "-" is standard output, which is written to as it stands (never emptied nor cut back).
  // `folder` is the run's FOLDER and `stop_fd` becomes readable at the stop (-1: none); see
  // report_open.h.
  static std::unique_ptr<ReportFile> Open(const std::string& path, std::string& error,
                                          bool append = false, const std::string& folder = {},
                                          int stop_fd = -1);
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  void WritePhoto(const PhotoOutcome& outcome);
  void WriteFolder(const std::string& path, const std::string& reason);
  void WritePassedOver(const std::string& path, PassedOver why);
  void WriteSummary(const RunSummary& summary);

  // Why a line could not be written (the first failure), or "" when every line was.
  const std::string& write_error() const { return write_error_; }

 private:
  ReportFile(UniqueFd fd, bool own_file, long long end = 0, int stop_fd = -1)
      : fd_(std::move(fd)), own_file_(own_file), end_(end), stop_fd_(stop_fd) {}
  void WriteLine(const std::string& line);
  bool WaitWritable();

  UniqueFd fd_;
  bool own_file_;  // a file we opened, which a failed line may be cut back in
  long long end_;  // bytes of whole lines in the file
  int stop_fd_;
  bool stopping_ = false;  // the stop came while a line waited for its reader
  std::string write_error_;
};

}  // namespace shrinkwell::cli
