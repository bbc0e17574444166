// PNG decoding over libpng's simplified API: every colour type and bit depth, palettes,
// interlacing, transparency. Sixteen-bit samples are reduced to eight.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "image/codec/image_decoder.h"

namespace shrinkwell {

std::unique_ptr<ImageDecoder> OpenPngDecoder(std::span<const std::uint8_t> bytes,
                                             std::string& error);

}  // namespace shrinkwell
