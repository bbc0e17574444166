// The PNG eXIf chunk: where PNG keeps EXIF (PNG's own place for it since 2017,
// read by libpng, browsers and our decoder), rather than the text chunk "Raw profile type
// exif" that exiv2 0.27 writes, which only a few tools read.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace shrinkwell {

// Puts an eXIf chunk holding `tiff` (EXIF from its TIFF header on) right after IHDR, before
// any image data, as the chunk must be. Answers false, with `png` unchanged, when `png` does
// not begin with a PNG signature and IHDR, or `tiff` is empty or too large for a chunk.
bool InsertPngExif(std::vector<std::uint8_t>& png, std::span<const std::uint8_t> tiff);

}  // namespace shrinkwell
