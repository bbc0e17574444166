// The whole picture of an image file, upright and at its full size: for a look at a photo or
// an output (the window's preview), not for the shrink, which reduces while it decodes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "image/image.h"

namespace shrinkwell {

// False, with `error`, when the bytes do not decode whole.
bool DecodeUprightPicture(std::span<const std::uint8_t> file, Image& picture, std::string& error);

}  // namespace shrinkwell
