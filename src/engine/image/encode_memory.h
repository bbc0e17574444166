// How much memory encoding an image will take besides the image itself, so that a batch can
// count it among what the photos it handles at once hold.
#pragma once

#include <cstdint>

#include "image/image.h"

namespace shrinkwell {

// The encoder's own buffers and the output's bytes for an image of `pixels` pixels: the most
// bench/probes/encoder_memory_probe measured per pixel, on photographs and on generated images. A
// progressive JPEG holds every coefficient of the image before it writes the first scan;
// libaom's AV1 encoder holds the most, and up to four times more on generated images than on
// photographs. 0 for a format with no encoder.
std::uint64_t EstimateEncodeMemory(ImageFormat format, bool max_effort, std::uint64_t pixels);

}  // namespace shrinkwell
