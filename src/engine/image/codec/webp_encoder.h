// WebP encoding over libwebp: lossy, at a given quality or the encoder's default.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/image.h"

namespace shrinkwell {

// `quality` 1 to 100, or 0 for the encoder's default (75). `stop` (empty: never) is asked
// at each step of libwebp's progress; true abandons the encode, which then answers false.
bool EncodeWebp(const Image& image, int quality, std::vector<std::uint8_t>& out, std::string& error,
                const std::function<bool()>& stop = {});

}  // namespace shrinkwell
