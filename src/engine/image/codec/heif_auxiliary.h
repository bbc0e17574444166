// The pictures a HEIF file holds beside its primary image, which a shrink cannot write into
// a HEIF output (libheif offers no way to add them): depth maps and auxiliary images such
// as an HDR gain map. Alpha is not among them: outputs never carry transparency.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace shrinkwell {

struct HeifAuxiliary {
  int depth_maps = 0;
  std::vector<std::string> types;  // each auxiliary image's type (a URN), alpha left out

  bool Empty() const { return depth_maps == 0 && types.empty(); }
  // Whether every auxiliary image is an HDR gain map (and there is no depth map).
  bool OnlyGainMaps() const;
};

// Reads the primary image's depth maps and auxiliary images of the HEIF file `bytes`; empty
// when `bytes` is not a HEIF file libheif reads.
HeifAuxiliary ReadHeifAuxiliary(std::span<const std::uint8_t> bytes);

}  // namespace shrinkwell
