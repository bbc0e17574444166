// Encodes an image in the format its output path names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image.h"

namespace shrinkwell {

inline constexpr int kJpegQuality = 75;

// The format the extension of the path's file name names (".jpg", ".jpeg", ".jpe", ".jfif":
// JPEG; ".png": PNG; ASCII letters in any case); kUnknown when no encoder claims it.
ImageFormat EncoderForPath(std::string_view path);

// Encodes into `out`. Answers false, with a reason in `error`, for kUnknown or a codec
// failure; never throws from inside a codec.
bool EncodeImage(const Image& image, ImageFormat format, std::vector<std::uint8_t>& out,
                 std::string& error);

}  // namespace shrinkwell
