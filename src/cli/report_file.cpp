#include "report_file.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "json_text.h"

namespace shrinkwell::cli {

std::unique_ptr<ReportFile> ReportFile::Open(const std::string& path, std::string& error,
                                             bool append) {
  if (path == "-") {
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
      error = std::string("cannot write the report to standard output: ") + std::strerror(errno);
      return nullptr;
    }
    return std::unique_ptr<ReportFile>(new ReportFile(fd, false));
  }
  const int fd =
      ::open(path.c_str(),
             O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC) | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    error = "cannot open the report " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  const off_t end = append ? ::lseek(fd, 0, SEEK_END) : 0;
  return std::unique_ptr<ReportFile>(new ReportFile(fd, true, end < 0 ? 0 : end));
}

ReportFile::~ReportFile() { ::close(fd_); }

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
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      write_error_ = n < 0 ? std::strerror(errno) : "nothing written";
      if (written > 0 && own_file_) (void)::ftruncate(fd_, end_);  // no half line at the end
      return;
    }
    written += static_cast<std::size_t>(n);
  }
  end_ += static_cast<long long>(written);
}

}  // namespace shrinkwell::cli
