// JPEG encoding: our own colour conversion, DCT and quantisation (see jpeg_plan.h) written
// through libjpeg-turbo's coefficient interface, which adds its entropy coding with
// optimised Huffman tables.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/jpeg_encoder/jpeg_plan.h"

namespace shrinkwell {

// Encodes `image` under `plan` into `out`. Answers false, with a reason in `error`, for an
// empty image or a codec failure (out of memory); nothing unwinds through libjpeg. `stop`
// (empty: never) is asked every kJpegStopRows rows and between the steps of a file; true
// abandons the encode, which then answers false.
bool EncodeJpeg(const Image& image, const JpegPlan& plan, std::vector<std::uint8_t>& out,
                std::string& error, const std::function<bool()>& stop = {});

// Rows between two questions to `stop`: few enough that a 20-megapixel photo is left within
// a fraction of a second, many enough that asking costs nothing.
inline constexpr int kJpegStopRows = 64;

}  // namespace shrinkwell
