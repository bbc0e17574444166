// Encodes an image in the format its output path names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "image/image.h"
#include "output_quality.h"  // the default qualities

namespace shrinkwell {

// Metadata that an encoder embeds itself. Only the formats whose container the encoding
// library builds take it (HEIF and AVIF, through libheif); every other encoder ignores it,
// and their metadata is written into the encoded file afterwards (photo_metadata.h).
struct EmbeddedMetadata {
  std::vector<std::uint8_t> exif;  // from the TIFF header on; empty: none
  std::string xmp;                 // one XMP packet; empty: none
};

// The encoder's choices: quality 1 to 100 for JPEG, WebP, HEIF/AVIF and JPEG XL, 0 for each
// format's default; effort for JPEG and JPEG XL; metadata for HEIF/AVIF and JPEG XL (null:
// none).
struct EncodeSettings {
  int quality = 0;
  bool max_effort = false;
  const EmbeddedMetadata* metadata = nullptr;
  // The output's format was chosen for it (an output beside the photo or in an output
  // folder) rather than kept from the photo it replaces. With quality 0, WebP then takes
  // kWebpDefaultQuality and AVIF kAvifDefaultQuality; without it they keep their encoder's
  // own default, as a photo overwritten in its own format always has. JPEG's default is
  // kJpegQuality either way.
  bool chosen_format = false;
  // Asked now and then during a long encode (empty: never): answering true abandons the
  // encode, which then answers false. WebP and JPEG ask; libheif 1.15 offers no way to
  // interrupt an encode, so HEIF and AVIF are asked only before they begin. It is called
  // from the encoding thread.
  std::function<bool()> stop;
  // JPEG: false writes one sequential (baseline) scan instead of progressive ones; true
  // writes 4:4:4 instead of 4:2:0.
  bool progressive = true;
  bool full_chroma = false;
};

// The format the extension of the path's file name names, ASCII letters in any case: ".jpg",
// ".jpeg", ".jpe", ".jfif" and ".mpo" (a multi-picture file, a stereo pair's): JPEG; ".png": PNG; ".webp": WebP; ".tif", ".tiff": TIFF; ".bmp":
// BMP; ".heic", ".heif": HEIF and ".avif": AVIF, when libheif has an encoder for them; ".jxl":
// JPEG XL.
// kUnknown when no encoder claims it (GIF among them: it cannot hold a photo's colours).
ImageFormat EncoderForPath(std::string_view path);

// Encodes into `out`. Answers false, with a reason in `error`, for kUnknown, a codec
// failure or an encode abandoned at settings.stop; never throws from inside a codec.
bool EncodeImage(const Image& image, ImageFormat format, std::vector<std::uint8_t>& out,
                 std::string& error, const EncodeSettings& settings = {});

}  // namespace shrinkwell
