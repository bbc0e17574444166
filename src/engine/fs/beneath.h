// Opening a path below a folder that is already open, so that no component of it can lead
// out of that folder: not "..", not an absolute symbolic link, not a link planted or swapped
// in while the path waits to be opened. The folder's descriptor is the boundary, never its
// path as text.
#pragma once

#include <string_view>

#include "fs/dir_handle.h"

namespace shrinkwell {

// Whether symbolic links met on the way are followed: never, or only while they stay
// beneath the folder.
enum class LinksBeneath { kRefused, kInside };

// Opens `relative` (components separated by '/', no leading '/') beneath `root` with the
// open(2) `flags` (O_CLOEXEC is added). A component that is "..", a magic link of /proc, a
// mount point crossing that openat2 refuses, or (kRefused) any symbolic link fails with
// ELOOP or EXDEV. An empty `relative` opens `root` itself again.
//
// Uses openat2(RESOLVE_BENEATH) where the kernel has it (Linux 5.6 and later). Elsewhere the
// path is walked one component at a time with O_NOFOLLOW | O_DIRECTORY; links are then
// refused even with kInside, the safe side of what was asked.
UniqueFd OpenBeneath(const DirHandle& root, std::string_view relative, int flags,
                     LinksBeneath links);

// The folder `relative` beneath `root` (see OpenBeneath); invalid, with errno, on failure.
DirHandle OpenFolderBeneath(const DirHandle& root, std::string_view relative, LinksBeneath links);

}  // namespace shrinkwell
