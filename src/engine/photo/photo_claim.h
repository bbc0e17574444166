// A photo taken for one process alone before its work begins, so that two runs over one
// folder (two watches, a watch and a run, runs on two machines sharing the folder) never
// shrink it both: one writes it and, with the Trash, trashes its original once; the other
// passes it by.
//
// The claim is an exclusive flock(2) on the photo's open file, tried without waiting and
// held until the photo's outcome is known (the lock goes with the last descriptor). flock
// rather than a claim file beside the photo: the kernel lets it go when a process dies, even
// by kill -9, so that nothing stale is ever left in a folder another party fills, and nothing
// new appears there for sync clients or watches to see. Once locked, the photo's name must
// still lead to the opened file: a run that finished it meanwhile has renamed its output over
// it (or the photo was replaced), and the photo is opened again, where that output's marker
// passes it by. Earlier work (see earlier_work.h) is judged only after the claim, so that an
// output another run wrote while this one waited for the lock is seen as up to date.
//
// Over NFS, Linux carries flock locks to the server (NLM for NFSv3, the protocol's own locks
// for NFSv4) unless the share is mounted with nolock or local_lock; NFSv4 refuses an
// exclusive lock through a descriptor open for reading only (EBADF), and the lock is then
// taken through one opened for writing, where the file allows it. A file system that has no
// locks at all leaves the photo unclaimed, as before: the replace still checks, right before
// its rename, that the photo is the very file that was read.
#pragma once

#include <string>

#include "fs/dir_handle.h"
#include "photo/photo_file.h"
#include "photo/photo_location.h"

namespace shrinkwell {

enum class PhotoClaim {
  kTaken,          // this process holds the photo, `file` is open on it
  kHeldElsewhere,  // another process (or run) holds it: it is being shrunk there
  kFailed,         // it could not be opened (the reason in `error`)
};

// Opens the photo (OpenPhotoFile) and claims it. `lock` keeps the descriptor the lock was
// taken through when it is not `file`'s own; keep both until the photo's work is over.
PhotoClaim OpenClaimedPhoto(const PhotoLocation& photo, PhotoFile& file, UniqueFd& lock,
                            std::string& error);

}  // namespace shrinkwell
