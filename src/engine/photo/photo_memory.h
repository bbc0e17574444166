// What handling one photo holds in memory at its peak, estimated before it is begun from the
// file's size and header: the file itself and the reduced image throughout, and the decoder's
// own buffers while it decodes or the encoder's while it encodes, whichever hold more.
#pragma once

#include <cstdint>

#include "fs/dir_handle.h"
#include "image/image.h"

namespace shrinkwell {

// Reads at most the file's first 64 KiB (only a regular file is opened, and opening never
// blocks; anything else costs nothing). A header we cannot read counts only the file's size.
// `output` and `max_effort` say how the reduced image will be encoded; a symbolic link is
// read through only with `follow_link`.
std::uint64_t EstimatePhotoMemory(const DirHandle& dir, const char* name, std::uint64_t file_size,
                                  double scale, ImageFormat output, bool max_effort,
                                  bool follow_link = false);

}  // namespace shrinkwell
