// PNG encoding over libpng's simplified API: 8-bit RGB, no alpha, libpng's defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"

namespace shrinkwell {

bool EncodePng(const Image& image, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace shrinkwell
