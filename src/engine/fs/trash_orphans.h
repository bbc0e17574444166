// The .trashinfo files that a killed run left without their file. The Trash layout has the
// .trashinfo made first and the file put in files/ after it, so that a trasher killed in
// between (kill -9, a power cut in a long copy to another volume) leaves a .trashinfo that
// names nothing. Such an entry is cleaned up only when this program made it and no live
// trasher is still filling it: every other program that follows the layout makes its
// .trashinfo first too, and theirs must never be removed, not even when it looks forsaken.
//
// Ours by a lock: the .trashinfo is held locked (flock) from the moment it is made until its
// file is in files/ and on disk, and its text, written only once the lock is held, carries
// kOwnInfoLine (a key of our own, which readers of the layout pass over). A clean-up removes
// an entry only when it holds its lock itself, its text carries that line and files/ has no
// file of its name. Another program's entries lack the line; a live one of ours is locked;
// one just made is still empty. Where the file system has no locks, entries are made without
// the line and never cleaned up. Over NFS the locks reach the server (see atomic_write.h on
// flock); a share mounted with local_lock on one machine and not on another keeps a
// trasher's lock from the other's clean-up, which may then cost that trasher its
// .trashinfo, never the original: the file still reaches files/.
#pragma once

#include "fs/dir_handle.h"
#include "fs/trash_dirs.h"

namespace shrinkwell {

inline constexpr char kOwnInfoLine[] = "X-Shrinkwell-Lock=flock\n";

// Removes the entries of `trash`'s info/ described above, once per trash directory in the
// life of the process (the first time a photo is trashed there); answers how many it removed.
int RemoveOrphanInfosOnce(const TrashDir& trash);

}  // namespace shrinkwell
