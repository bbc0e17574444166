// A photo reduced as the engine reduces it: decoded, area-averaged to its sides at `scale`
// and turned upright. Throws std::runtime_error with the decoder's reason.
#pragma once

#include <string>

#include "image/image.h"

namespace shrinkwell::bench {

Image EngineReduction(const std::string& path, double scale);

}  // namespace shrinkwell::bench
