// Finds the orientation tag in an EXIF (TIFF-structured) block.
#pragma once

#include <cstdint>
#include <span>

#include "image/image.h"

namespace shrinkwell {

// `tiff` starts at the TIFF header ("II*\0" or "MM\0*"). The tag is read from any integer
// type (BYTE, SHORT, LONG, signed or not). Anything missing, out of 1 to 8, of another type
// or malformed gives kNormal.
Orientation ParseExifOrientation(std::span<const std::uint8_t> tiff);

}  // namespace shrinkwell
