// A picture that follows the photo's own in its file (an Ultra HDR gain map, a stereo pair's
// other eye), made to fit the reduced photo: decoded straight to the sides it is reduced
// to, as stored, with the photo's area average, then turned upright as the photo is.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "image/image.h"

namespace shrinkwell {

struct FollowingFit {
  double scale = 1.0;  // of the photo: the picture's sides are its own at this scale...
  int width = 0;       // ...unless these are given (> 0): the sides it is reduced to, as stored
  int height = 0;
  Orientation orientation = Orientation::kNormal;  // the photo's: the picture is stored alike
};

// False with a reason when the picture is no JPEG or does not decode whole; never throws
// from inside a codec.
bool ReduceFollowingPicture(std::span<const std::uint8_t> jpeg, const FollowingFit& fit,
                            Image& reduced, std::string& error);

}  // namespace shrinkwell
