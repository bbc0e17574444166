// WebP decoding over libwebp: lossy, lossless, extended; the first frame of an animation.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "image/codec/image_decoder.h"

namespace shrinkwell {

std::unique_ptr<ImageDecoder> OpenWebpDecoder(std::span<const std::uint8_t> bytes,
                                              std::string& error);

}  // namespace shrinkwell
