// How much memory decoding an image will take, read from the first bytes of its file (its
// header), so that a batch can keep the photos it decodes at once within a memory budget.
#pragma once

#include <cstdint>
#include <span>

namespace shrinkwell {

struct DecodeMemory {
  bool known = false;  // false: the header is not one we can read, or lies beyond `head`
  int width = 0;       // as stored
  int height = 0;
  // What the decoder holds besides the file and the reduced image: a progressive (or
  // otherwise multi-scan) JPEG keeps every DCT coefficient of the whole image, whatever
  // size it is decoded at; a sequential JPEG streams a few rows; PNG decodes whole.
  std::uint64_t decoder_bytes = 0;
};

// Reads the JPEG frame header or the PNG IHDR chunk from `head`, the file's first bytes.
DecodeMemory EstimateDecodeMemory(std::span<const std::uint8_t> head);

}  // namespace shrinkwell
