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
#include <vector>

namespace shrinkwell {

struct SeftTrailer {
  std::size_t begin = 0;  // its first block, in the file
  bool motion = false;    // it holds a block whose name begins "MotionPhoto_"
};

// The trailer that ends `file`, when one does whose blocks all lie at or after `from` and
// inside its directory's reach; nullopt otherwise.
std::optional<SeftTrailer> FindSeftTrailer(std::span<const std::uint8_t> file, std::size_t from);

// The trailer `trailer` (from its first block to its footer) without its "MotionPhoto_"
// blocks, its directory made anew; empty when no other block is left.
std::vector<std::uint8_t> SeftWithoutMotion(std::span<const std::uint8_t> trailer);

}  // namespace shrinkwell
