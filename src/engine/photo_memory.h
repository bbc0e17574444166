// What handling one photo holds in memory at its peak, estimated before it is begun from the
// file's size and header: the file itself, the decoder's own buffers and the reduced image.
#pragma once

#include <cstdint>

#include "dir_handle.h"

namespace shrinkwell {

// Reads at most the file's first 64 KiB (only a regular file is opened, and opening never
// blocks; anything else costs nothing). A header we cannot read counts only the file's size.
std::uint64_t EstimatePhotoMemory(const DirHandle& dir, const char* name, std::uint64_t file_size,
                                  double scale);

}  // namespace shrinkwell
