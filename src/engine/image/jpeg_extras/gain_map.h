// An Ultra HDR photo's gain map made to fit its shrunk photo: reduced by the same scale with
// the same area average, turned upright as the photo is, and encoded again as a JPEG of
// as many components as it had, its own header segments (its hdrgm XMP among them) carried.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/image.h"

namespace shrinkwell {

struct GainMapFit {
  double scale = 1.0;  // of the photo, and so of its gain map
  Orientation orientation = Orientation::kNormal;  // the photo's: the gain map is stored alike
  int quality = 0;  // JPEG quality; 0: the encoder's default
};

// Answers false with a reason when the gain map cannot be read or encoded; never throws from
// inside libjpeg.
bool ReduceGainMap(std::span<const std::uint8_t> gain_map, const GainMapFit& fit,
                   std::vector<std::uint8_t>& out, std::string& error);

}  // namespace shrinkwell
