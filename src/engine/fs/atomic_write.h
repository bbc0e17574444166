// Replaces a file in one step: the new bytes go to a temporary file in the same folder,
// which takes the photo's permission bits, owner (where allowed) and access and
// modification times, is flushed to disk, and is then renamed over the target. A failure
// at any step removes the temporary file and leaves the target as it was.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>

#include "fs/dir_handle.h"
#include "fs/written_files.h"

namespace shrinkwell {

// Temporary files are named kTempPrefix + 16 hex digits + kTempSuffix.
inline constexpr char kTempPrefix[] = ".shrinkwell-";
inline constexpr char kTempSuffix[] = ".tmp";

// Whether `name` has the exact pattern of our temporary files.
bool IsTempFileName(const char* name);

// Removes `name` from `dir` when it is a temporary file of ours (by its exact name pattern,
// a regular file) that no live writer holds: one that a killed run left behind. Answers
// whether it removed it. Nothing else is ever removed.
//
// A writer holds its temporary file locked (flock) from before its first byte until after
// the rename, and gives up a file whose lock a clean-up took in the instant after it was
// made. Other runs, on this machine or on others sharing the folder, tell a live file from
// a stale one by that lock: on NFS, Linux carries flock locks to the server's lock manager
// (NLM for NFSv3, the protocol's own locks for NFSv4) unless the share is mounted with
// nolock or local_lock, and CephFS keeps them across its clients. The lock is tried through
// a descriptor open for writing when the file allows it, as NFSv4 refuses a write lock
// through one open for reading only. Where locks do not reach across machines, removing a
// live file costs that writer its rename ("Can not Save!"), never a photo: the photo is
// replaced only by that rename.
bool RemoveStaleTempFile(const DirHandle& dir, const char* name);

// Work that must be done, and on disk, before the target is replaced (keeping the photo's
// bytes elsewhere). It runs after the last check, right before the rename: when it fails the
// target stays as it was; when the rename then fails, Undo takes back what Run made.
class BeforeReplace {
 public:
  virtual ~BeforeReplace() = default;
  virtual bool Run(const DirHandle& dir, const std::string& target, const struct stat& like,
                   std::string& error) = 0;
  virtual void Undo() noexcept = 0;
};

// Gives `fd` the owner (where allowed), permission bits and access and modification times of
// `like`, in the order that keeps each: owner first (it may clear set-id bits), then mode,
// then times (writes would move them).
void CarryOverAttributes(int fd, const struct stat& like);

struct WriteResult {
  bool ok = false;
  off_t size = 0;     // bytes written, when ok
  struct stat info {};  // the file put in place, when ok
  std::string error;  // why not, otherwise
};

// Writes `bytes` as `target` inside `dir`, carrying over the mode, owner and times of
// `like`. Refuses a target that exists and that the user may not write. With
// `replacing_like` the target must still be the very file `like` describes (same identity,
// size and modification time) just before the rename: a photo that was replaced or edited
// while it was being shrunk is left alone. The new file is added to `written` before it
// appears under its name. `before_replace`, when given, runs right before the rename and
// is checked again for `replacing_like` after it. With `create_only` the target must not
// exist: a file that appears under its name meanwhile is never replaced (the file is put in
// place with renameat2's RENAME_NOREPLACE, or a hard link where the file system lacks it).
WriteResult WriteFileAtomically(const DirHandle& dir, const std::string& target,
                                std::span<const std::uint8_t> bytes, const struct stat& like,
                                bool replacing_like, WrittenFiles& written,
                                BeforeReplace* before_replace = nullptr, bool create_only = false);

// For a run that writes nothing: whether WriteFileAtomically would get past its checks, as far
// as can be told without writing: `dir` takes new files, and an existing target is one the
// user may write.
bool CanWriteTarget(const DirHandle& dir, const std::string& target, std::string& error);

}  // namespace shrinkwell
