// JPEG XL decoding over libjxl: a bare codestream or a container, lossy (XYB, delivered
// as sRGB by libjxl) or with its original colours (their profile then applied as for every
// format); the first frame of an animation; alpha decoded and then ignored, as for PNG.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "image/codec/image_decoder.h"

namespace shrinkwell {

// Whether the bytes begin as a JPEG XL codestream or container does.
bool LooksLikeJxl(std::span<const std::uint8_t> bytes);

std::unique_ptr<ImageDecoder> OpenJxlDecoder(std::span<const std::uint8_t> bytes,
                                             std::string& error);

}  // namespace shrinkwell
