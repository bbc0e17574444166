#include "folder_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fs/dir_handle.h"
#include "fs/folder_entries.h"

namespace shrinkwell::cli {
namespace {

std::string Parent(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace

std::string WhyFolderRefused(const std::string& folder, const std::string& as_given) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    return "no such folder: " + as_given;
  }
  const DirHandle dir = DirHandle::Open(folder);
  if (!dir.valid() || !OpenEntries(dir)) {
    return "cannot open folder " + as_given + ": " + std::strerror(errno);
  }
  return {};
}

std::string WhyOutputRefused(const std::string& output, bool writes) {
  // The run makes the output folder and those above it that are missing: what matters is
  // the nearest one that exists.
  std::string existing = output;
  struct stat status {};
  while (::stat(existing.c_str(), &status) != 0) {
    if (errno != ENOENT || existing == "/") {
      return "cannot use the output folder " + output + ": " + std::strerror(errno);
    }
    existing = Parent(existing);
  }
  const std::string where = existing == output ? "" : ": " + existing;
  if (!S_ISDIR(status.st_mode)) return "--output " + output + where + " is not a folder";
  if (writes && ::access(existing.c_str(), W_OK | X_OK) != 0) {
    return (existing == output ? "cannot write in the output folder " + output
                               : "cannot make the output folder " + output + where) +
           ": " + std::strerror(errno);
  }
  return {};
}

bool HasSubfolder(const std::string& folder) {
  const DirHandle dir = DirHandle::Open(folder);
  if (!dir.valid()) return false;
  const DirStream entries = OpenEntries(dir);
  if (!entries) return false;
  while (const dirent* entry = ::readdir(entries.get())) {
    if (!IsDotOrDotDot(entry->d_name) && EntryType(dir, *entry) == DT_DIR) return true;
  }
  return false;
}

}  // namespace shrinkwell::cli
