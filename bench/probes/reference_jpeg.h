// libjpeg-turbo's own pipeline at quality 75, 4:2:0, with optimised Huffman tables: what
// the engine wrote before its encoder changed, and what the limit probe writes.
#pragma once

#include <cstddef>
#include <vector>

namespace shrinkwell::bench {

// Encodes `height` rows of `width` RGBX pixels, each row `stride` bytes after the one
// before. A bench helper: libjpeg's default error handler ends the process on a fault.
// `quality` and `progressive` (libjpeg's simple progression) for comparing encoders at
// other settings.
std::vector<unsigned char> ReferenceJpeg(const unsigned char* rgbx, int width, int height,
                                         std::size_t stride, int quality = 75,
                                         bool progressive = false);

}  // namespace shrinkwell::bench
