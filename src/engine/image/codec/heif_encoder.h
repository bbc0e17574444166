// HEIF (HEVC) and AVIF (AV1) encoding over libheif, at a given quality or the
// encoder's default.
// Which of the two exist depends on the codecs libheif was built with; Debian 12's has both,
// but it is asked at run time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"

namespace shrinkwell {

struct EmbeddedMetadata;

// True when libheif has an encoder for `format` (kHeif or kAvif).
bool HeifEncoderAvailable(ImageFormat format);

// `quality` 1 to 100, or 0 for the encoder's default. `metadata`, when not null, is stored
// with the image as its EXIF and XMP items.
bool EncodeHeif(const Image& image, ImageFormat format, int quality, std::vector<std::uint8_t>& out,
                std::string& error, const EmbeddedMetadata* metadata = nullptr);

}  // namespace shrinkwell
