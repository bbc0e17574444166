// The --report file: JSON Lines, one object per photo as it ends, then one summary. Each
// line goes to the file in one write(2) of the whole line, unbuffered, so a run killed at
// any moment leaves whole lines only: a valid prefix of the report.
#pragma once

#include <memory>
#include <string>

#include "photo_outcome.h"
#include "report_records.h"

namespace shrinkwell::cli {

class ReportFile {
 public:
  // Creates or empties `path` (with `append`, keeps what it holds and writes after it, as a
  // watch does across its restarts); on failure answers null and sets `error` to one line.
  // "-" is standard output, which is written to as it stands (never emptied nor cut back).
  static std::unique_ptr<ReportFile> Open(const std::string& path, std::string& error,
                                          bool append = false);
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
  ReportFile(int fd, bool own_file, long long end = 0) : fd_(fd), own_file_(own_file), end_(end) {}
  void WriteLine(const std::string& line);

  int fd_;
  bool own_file_;  // a file we opened, which a failed line may be cut back in
  long long end_;  // bytes of whole lines in the file
  std::string write_error_;
};

}  // namespace shrinkwell::cli
