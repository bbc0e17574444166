// A stereo pair's other eye (the MPF picture of type "disparity" a 3D camera or console
// writes after the first) made to go with the shrunk first picture: reduced to the same
// sides with the same area average, turned upright the same way (a pair is never turned eye
// by eye), and encoded again as the first is. It keeps the MPF segment that states its place
// in the pair (its viewpoint number, convergence angle, baseline length) and, when the
// camera information is kept, its own EXIF made true of it; otherwise nothing else.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/codec/image_encoder.h"
#include "image/image.h"

namespace shrinkwell {

struct EyeFit {
  int width = 0;  // the first picture's reduced sides, as stored
  int height = 0;
  Orientation orientation = Orientation::kNormal;  // the first picture's
  EncodeSettings encode;                           // the first picture's, but for its metadata
  bool keep_metadata = false;
  bool strip_gps = false;
};

// False with a reason when the picture cannot be read, encoded, or its metadata carried.
bool ReduceOtherEye(std::span<const std::uint8_t> eye, const EyeFit& fit,
                    std::vector<std::uint8_t>& out, std::string& error);

}  // namespace shrinkwell
