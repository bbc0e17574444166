// GIF decoding over giflib: the first frame, placed on the logical screen.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "image/codec/image_decoder.h"

namespace shrinkwell {

std::unique_ptr<ImageDecoder> OpenGifDecoder(std::span<const std::uint8_t> bytes,
                                             std::string& error);

}  // namespace shrinkwell
