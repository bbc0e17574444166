// TIFF encoding over libtiff: 8-bit RGB, LZW with horizontal differencing (lossless, and
// read by every TIFF reader).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"

namespace shrinkwell {

bool EncodeTiff(const Image& image, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace shrinkwell
