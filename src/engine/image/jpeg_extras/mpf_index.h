// The Multi-Picture Format index (an APP2 segment "MPF\0" in the first picture's header):
// the pictures of a file one after another, each with its attribute, size and offset.
// Offsets count from the index's own TIFF header; the first picture's is 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace shrinkwell {

struct MpfPicture {
  std::uint32_t attribute = 0;  // the type code and flags, as the index holds them
  std::size_t begin = 0;        // in the file
  std::size_t size = 0;
};

inline constexpr std::uint32_t kMpfPrimary = 0x030000;  // baseline MP primary image

struct MpfIndex {
  bool present = false;  // the file has an MPF segment
  bool valid = false;    // and it reads as a whole index whose pictures lie in the file
  std::vector<MpfPicture> pictures;
};

MpfIndex ReadMpfIndex(std::span<const std::uint8_t> jpeg);

// An MPF APP2 segment (marker to end) for pictures of these attributes, the first being
// the file's own; sizes and offsets are 0 until PatchMpfIndex fills them.
std::vector<std::uint8_t> MakeMpfSegment(const std::vector<std::uint32_t>& attributes);

// Fills the sizes and offsets of the MPF segment in `jpeg` (the whole first picture, with the
// others to follow right after it, of `sizes` after the first). False when `jpeg` holds no
// MPF segment made by MakeMpfSegment for as many pictures.
bool PatchMpfIndex(std::vector<std::uint8_t>& jpeg, const std::vector<std::size_t>& sizes_after);

}  // namespace shrinkwell
