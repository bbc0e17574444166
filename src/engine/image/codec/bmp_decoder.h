// BMP decoding, written here with a bounds check on every read: 1 to 32 bits, palettes, bit fields,
// RLE.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "image/codec/image_decoder.h"

namespace shrinkwell {

std::unique_ptr<ImageDecoder> OpenBmpDecoder(std::span<const std::uint8_t> bytes,
                                             std::string& error);

}  // namespace shrinkwell
