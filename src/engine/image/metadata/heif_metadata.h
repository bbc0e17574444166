// The EXIF and XMP items of a HEIF or AVIF file, read through libheif, which the decoder
// already trusts with the file's structure (exiv2 0.27 misses items that libheif and other
// writers place through a base offset).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "image/codec/image_encoder.h"

namespace shrinkwell {

// Items larger than this are refused: real EXIF stays under 64 KiB, real XMP under a few MiB.
inline constexpr std::size_t kMaxHeifMetadataBytes = 16u << 20;

// The first EXIF item of the primary image (from its TIFF header on) and its first XMP item
// into `blocks`; either stays empty when the file has none, or when the EXIF item does not
// say where its TIFF header is. Answers false, with a reason, when libheif cannot read the
// file's structure or an item is beyond kMaxHeifMetadataBytes.
bool ReadHeifMetadata(std::span<const std::uint8_t> file, EmbeddedMetadata& blocks,
                      std::string& error);

}  // namespace shrinkwell
