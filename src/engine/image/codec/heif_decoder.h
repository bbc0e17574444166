// HEIF and AVIF decoding over libheif: the primary image, with its rotation and mirroring applied.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "image/codec/image_decoder.h"

namespace shrinkwell {

std::unique_ptr<ImageDecoder> OpenHeifDecoder(std::span<const std::uint8_t> bytes,
                                              std::string& error);

}  // namespace shrinkwell
