// WebP encoding over libwebp: lossy, at the encoder's default quality.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace shrinkwell {

bool EncodeWebp(const Image& image, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace shrinkwell
