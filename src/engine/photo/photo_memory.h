// What handling one photo holds in memory at its peak, estimated before it is begun from the
// file's size and header: the file itself and the reduced image throughout, and the decoder's
// own buffers while it decodes or the encoder's while it encodes, whichever hold more.
#pragma once

#include <cstdint>

#include "fs/dir_handle.h"
#include "image/image.h"

namespace shrinkwell {

// Reads the file's header (its first 64 KiB, and the few small pieces past them that
// EstimateDecodeMemory asks for; only a regular file is opened, and opening never blocks:
// anything else costs nothing). A header that does not give the image's size counts as the
// largest image its format's decoder would take from a file of that size (see
// decode_memory.h). `output` and `max_effort` say how the reduced image will be encoded; a
// symbolic link is read through only with `follow_link`.
std::uint64_t EstimatePhotoMemory(const DirHandle& dir, const char* name, std::uint64_t file_size,
                                  double scale, ImageFormat output, bool max_effort,
                                  bool follow_link = false);

}  // namespace shrinkwell
