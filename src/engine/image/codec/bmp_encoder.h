// BMP encoding: 24-bit uncompressed rows, bottom-up, with the common 40-byte header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"

namespace shrinkwell {

bool EncodeBmp(const Image& image, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace shrinkwell
