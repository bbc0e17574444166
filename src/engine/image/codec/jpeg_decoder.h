// JPEG decoding over libjpeg-turbo: baseline, progressive, grey, RGB, CMYK and YCCK.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "image/codec/image_decoder.h"

namespace shrinkwell {

std::unique_ptr<ImageDecoder> OpenJpegDecoder(std::span<const std::uint8_t> bytes,
                                              std::string& error);

// The smallest M/8 scale (M in 1..8) at which libjpeg's scaled decode still gives both
// sides at least the minimum; 8 (full size) when no smaller scale does or a minimum is 0.
int ChooseJpegScaleNum(int width, int height, int min_width, int min_height);

}  // namespace shrinkwell
