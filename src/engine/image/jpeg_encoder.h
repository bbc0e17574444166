// JPEG encoding over libjpeg-turbo: 4:2:0 chroma subsampling, optimised Huffman tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace shrinkwell {

bool EncodeJpeg(const Image& image, int quality, std::vector<std::uint8_t>& out,
                std::string& error);

}  // namespace shrinkwell
