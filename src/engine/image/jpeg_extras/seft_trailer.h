// The trailer some phone makers append after a JPEG's picture: data blocks, each a name and
// its bytes ("MotionPhoto_Data" holds a Motion Photo's video), then a directory "SEFH" that
// finds each block by its distance back from the directory, and a footer: the directory's
// length and "SEFT" (little-endian throughout). As its offsets are relative, the trailer
// stays true when it is moved whole behind another picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace shrinkwell {

// The blocks that count as metadata, by name: each holds a few bytes of facts about the
// shot, no picture and no video. "Image_UTC_Data" (the capture time, milliseconds since 1970
// in UTC as decimal digits), "MCC_Data" (the mobile network's country code where it was
// taken), "Camera_Capture_Mode_Info" (the camera mode's name) and "Color_Display_P3" (that
// the picture was taken in Display P3). Any other block, known or not, may hold a picture
// or a video and does not count.
bool IsSeftMetadataBlock(std::string_view name);

struct SeftTrailer {
  std::size_t begin = 0;  // its first block, in the file
  bool motion = false;    // it holds a block whose name begins "MotionPhoto_"
  bool metadata_only = false;  // every block is a metadata block (IsSeftMetadataBlock)
  // From its "Image_UTC_Data" block, when it has one that reads as a time.
  std::optional<std::int64_t> utc_millis;
};

// The trailer that ends `file`, when one does whose blocks all lie at or after `from` and
// inside its directory's reach; nullopt otherwise.
std::optional<SeftTrailer> FindSeftTrailer(std::span<const std::uint8_t> file, std::size_t from);

// The trailer `trailer` (from its first block to its footer) without its "MotionPhoto_"
// blocks, its directory made anew; empty when no other block is left.
std::vector<std::uint8_t> SeftWithoutMotion(std::span<const std::uint8_t> trailer);

}  // namespace shrinkwell
