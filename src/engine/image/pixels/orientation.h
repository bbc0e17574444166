// Turns stored pixels upright by their EXIF orientation.
#pragma once

#include "image/image.h"

namespace shrinkwell {

// The upright image. Area averaging commutes with these turns and mirrors, so a photo is
// reduced as stored and only the small result is turned.
Image ApplyOrientation(Image stored, Orientation orientation);

}  // namespace shrinkwell
