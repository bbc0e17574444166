// What a run wrote for one photo, kept so that the run can be undone: the output as it was
// put in place, the original's entry in the Trash when it went there, and the folders made
// for the output. An undo touches a file only where it is still exactly the one recorded.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shrinkwell {

// A file as it stood: its identity on its volume, its size and its modification time.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t bytes = 0;
  std::int64_t mtime_sec = 0;
  std::int64_t mtime_nsec = 0;

  bool operator==(const FileIdentity&) const = default;
  // Whether the file is the same one, unchanged: same identity, size and time.
  bool Is(const struct stat& now) const;
  // Whether the file has the same size and time, whatever its identity (a copy).
  bool SameSizeAndTime(const struct stat& now) const;
};

FileIdentity IdentityOf(const struct stat& info);

// The original of an overwritten photo, in the Trash.
struct TrashedOriginal {
  std::string trash;  // the trash directory, the folder holding files/ and info/
  std::string entry;  // its name in files/ (and, with ".trashinfo", in info/)
  FileIdentity file;  // the entry's file as it was put there
};

struct WriteRecord {
  std::string root;     // the folder the output lies beneath: FOLDER, or the output folder
  FileIdentity output;  // the output as it was put in place
  std::optional<TrashedOriginal> trashed;
  std::vector<std::string> made_folders;  // absolute, outermost first: made for this output
  std::int64_t written_at = 0;            // seconds since the epoch, when it was put in place
};

}  // namespace shrinkwell
