// Lower bounds on the size of a complete compressed image, so that a small file declaring
// a huge image (a decompression bomb) is refused before any work or memory is spent on it.
// A file below the bound cannot hold the image it declares: it is truncated or forged, and
// a truncated image is refused anyway once decoded.
#pragma once

#include <cstdint>

namespace shrinkwell {

// Huffman-coded JPEG: every 8 × 8 block of the full-resolution component carries at least
// one bit (its DC difference), so the entropy-coded data of a W × H image takes at least
// ceil(W/8) · ceil(H/8) / 8 bytes. Arithmetic coding has no such bound: an arithmetic-coded
// JPEG is held to PlausibleForFileSize instead.
bool JpegCanHold(std::uint64_t file_bytes, std::uint64_t width, std::uint64_t height);

// Formats whose coding can spend next to nothing on a pixel (WebP, HEIF and AVIF, TIFF,
// GIF, BMP, arithmetic-coded JPEG) have no such bound. For them, an image of more than kAlwaysPlausiblePixels must
// bring at least one byte of file for every kMaxPixelsPerByte pixels: photographs stay far
// below that (a few to a few dozen pixels a byte; a scanned page in fax coding under a
// thousand), while a file of a few hundred bytes can no longer announce gigabytes of pixels.
inline constexpr std::uint64_t kAlwaysPlausiblePixels = std::uint64_t{1} << 24;
inline constexpr std::uint64_t kMaxPixelsPerByte = 1024;
bool PlausibleForFileSize(std::uint64_t file_bytes, std::uint64_t width, std::uint64_t height);

// Deflate (PNG, and TIFF's Deflate compression) expands at most 1032 times; `raw_bytes` is
// the size of the filtered image data.
bool DeflateCanHold(std::uint64_t compressed_bytes, std::uint64_t raw_bytes);

}  // namespace shrinkwell
