// The Multi-Picture Format index (an APP2 segment "MPF\0" in the first picture's header):
// the pictures of a file one after another, each with its attribute, size and offset.
// Offsets count from the index's own TIFF header; the first picture's is 0. The first
// picture's MP attribute IFD (the index IFD's next IFD) says where it stands in the set: for
// a stereo pair its viewpoint number, convergence angle, baseline length and the like.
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

inline constexpr std::uint32_t kMpfTypeMask = 0x00FFFFFF;  // the attribute less its flags
inline constexpr std::uint32_t kMpfPrimary = 0x030000;     // baseline MP primary image
inline constexpr std::uint32_t kMpfDisparity = 0x020002;   // multi-frame image: disparity

// A field of an MP attribute IFD, its value in big-endian order whatever order it was read in.
struct MpfField {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;  // a TIFF type
  std::uint32_t count = 0;
  std::vector<std::uint8_t> value;

  bool operator==(const MpfField&) const = default;
};

struct MpfIndex {
  bool present = false;  // the file has an MPF segment
  bool valid = false;    // and it reads as a whole index whose pictures lie in the file
  std::vector<MpfPicture> pictures;
  // The first picture's attribute IFD, in tag order: the fields of a known type and of a
  // small value (kMaxMpfFieldBytes), up to kMaxMpfFields of them; empty when it has none.
  std::vector<MpfField> primary_fields;
};

inline constexpr std::size_t kMaxMpfFields = 32;
inline constexpr std::size_t kMaxMpfFieldBytes = 64;

MpfIndex ReadMpfIndex(std::span<const std::uint8_t> jpeg);

// The same from the segment alone: its payload from "MPF\0" on, the file offset of its
// TIFF header (just past "MPF\0") and the size of the file its pictures must lie in.
MpfIndex ReadMpfSegment(std::span<const std::uint8_t> payload, std::size_t tiff_begin,
                        std::size_t file_size);

// An MPF APP2 segment (marker to end) for pictures of these attributes, the first being
// the file's own; sizes and offsets are 0 until PatchMpfIndex fills them. With
// `primary_fields` (as ReadMpfIndex gives them), the first picture's attribute IFD follows
// the index.
std::vector<std::uint8_t> MakeMpfSegment(const std::vector<std::uint32_t>& attributes,
                                         const std::vector<MpfField>& primary_fields = {});

// Fills the sizes and offsets of the MPF segment in `jpeg` (the whole first picture, with the
// others to follow right after it, of `sizes` after the first). False when `jpeg` holds no
// MPF segment made by MakeMpfSegment for as many pictures.
bool PatchMpfIndex(std::vector<std::uint8_t>& jpeg, const std::vector<std::size_t>& sizes_after);

}  // namespace shrinkwell
