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
// decode_memory.h). `output` and `max_effort` say how the reduced image will be encoded;
// `scored` that it is encoded at a target score (target_score.h), which holds the scorer's
// planes, each try's decoded image and the files the search keeps besides; a symbolic link
// is read through only with `follow_link`.
std::uint64_t EstimatePhotoMemory(const DirHandle& dir, const char* name, std::uint64_t file_size,
                                  double scale, ImageFormat output, bool max_effort,
                                  bool scored = false, bool follow_link = false);

// What a search for a target score holds beside the reduced image and the encoder, for an
// image of `pixels` pixels: the scorer (Ssimulacra2Memory), each try's decoded image and its
// decoder's coefficients, and the two files the search keeps (the least that meets, the most
// that falls short), each counted as large as a JPEG at quality 100 of a photograph gets.
std::uint64_t EstimateTargetSearchMemory(std::uint64_t pixels);

}  // namespace shrinkwell
