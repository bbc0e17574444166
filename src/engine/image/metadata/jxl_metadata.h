// The EXIF and XMP boxes of a JPEG XL file, read by our box reader (jxl_boxes.h): exiv2 0.27
// has no reader for the format.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "image/codec/image_encoder.h"

namespace shrinkwell {

// The first 'Exif' box (from its TIFF header on, past the 4 bytes that give its offset) and
// the first 'xml ' box into `blocks`, either kept in a Brotli-compressed 'brob' box or plain;
// either stays empty when the file has none or is a bare codestream. False, with a reason,
// when the boxes are damaged.
bool ReadJxlMetadata(std::span<const std::uint8_t> file, EmbeddedMetadata& blocks,
                     std::string& error);

}  // namespace shrinkwell
