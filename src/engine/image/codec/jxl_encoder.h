// JPEG XL encoding of a reduced photo over libjxl (VarDCT, lossy), in the container, with the
// photo's EXIF and XMP as plain 'Exif' and 'xml ' boxes when they are kept.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/image.h"

namespace shrinkwell {

struct EmbeddedMetadata;

// libjxl's efforts (1 to 9) for --effort default and max. At equal SSIMULACRA 2 on the bench
// photos 8 writes 2 points fewer bytes in total than 7 (-26.1 against -24.1 % of our JPEG,
// bench/jxl_encoder_settings.py) for about five times the encoding time (1.5 s a megapixel
// instead of 0.31, one thread) and almost three times the memory (280 bytes a pixel): too
// dear for a default; 9, for --effort max, gains 0.1 point more for seven times.
inline constexpr int kJxlDefaultEffort = 7;
inline constexpr int kJxlMaxEffort = 9;

// The Butteraugli distance libjxl encodes at for quality 1 to 100, the mapping cjxl uses for
// its --quality (and that JxlEncoderDistanceFromQuality, which libjxl 0.7 lacks, gives in
// later versions): 0.1 + (100 - q) * 0.09 from quality 30 up (100: 0.1, 90: 1.0, 75: 2.35),
// below 30 the parabola 53/3000 q^2 - 23/20 q + 25 that meets it there (1: 23.9). 100 stays
// lossy (0.1): a reduced photo gains nothing from a lossless file.
float JxlDistanceForQuality(int quality);

// `quality` 1 to 100 (0: kJxlDefaultQuality, image_encoder.h). `metadata`, when not null,
// goes into 'Exif' and 'xml ' boxes. libjxl 0.7 cannot be interrupted while it encodes, so
// a stop is asked only before (EncodeImage). One thread; nothing unwinds through libjxl.
bool EncodeJxl(const Image& image, int quality, bool max_effort, std::vector<std::uint8_t>& out,
               std::string& error, const EmbeddedMetadata* metadata = nullptr);

}  // namespace shrinkwell
