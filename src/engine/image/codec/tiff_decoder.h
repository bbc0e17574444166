// TIFF decoding over libtiff: the first page; 8 and 16 bits; RGB, grey, CMYK, palette.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "image/codec/image_decoder.h"

namespace shrinkwell {

std::unique_ptr<ImageDecoder> OpenTiffDecoder(std::span<const std::uint8_t> bytes,
                                              std::string& error);

}  // namespace shrinkwell
