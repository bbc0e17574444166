// Reversible recompression of a JPEG into JPEG XL over libjxl: the JPEG's DCT coefficients
// are coded anew, its other bytes (segments, tables, marker order) kept in a 'jbrd' box, so
// that the file gives back the JPEG byte for byte (jxl_rebuild.h). No pixel is decoded or
// changed; orientation and every segment travel with the JPEG.
//
// libjxl 0.7 takes only what it can rebuild exactly: Huffman-coded 8-bit sequential and
// progressive JPEGs. Arithmetic coding, 12 bits, lossless JPEG, an EXIF segment it cannot
// place and too much data after the picture are refused (JXL_ENC_ERR_JBRD) and the JPEG is
// not reversible. libjxl 0.7 has no way to leave EXIF out in this mode: drop it from the
// JPEG first, and the file then rebuilds the JPEG without it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace shrinkwell {

// libjxl 0.7 writes the same bytes for a transcode at efforts 3 to 9 (the coefficients are
// coded the same way); 7, its default, is what it is measured at.
inline constexpr int kJxlTranscodeEffort = 7;

enum class TranscodeResult {
  kDone,
  kNotReversible,  // libjxl cannot keep this JPEG's bytes (or read them); `error` says why
  kFailed,         // libjxl failed otherwise (out of memory)
};

// Encodes `jpeg` into `out` as a JPEG XL container holding its exact bytes, with its EXIF
// and XMP in plain 'Exif' and 'xml ' boxes (see jxl_boxes.h). One thread; nothing unwinds
// through libjxl. The caller verifies the result (RebuildJpeg) before trusting it.
TranscodeResult TranscodeJpegToJxl(std::span<const std::uint8_t> jpeg,
                                   std::vector<std::uint8_t>& out, std::string& error);

}  // namespace shrinkwell
