// IPTC times as the photo stores them. exiv2 reads a time dataset stored without a zone
// (HHMMSS, as many cameras and photo managers write it) as one at +00:00 and writes it back
// with "+0000", claiming UTC; such a dataset keeps its stored bytes instead.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "image/metadata/exiv2_library.h"

namespace shrinkwell {

// The IPTC (IIM) block of a JPEG's Photoshop resources (APP13); empty when it has none.
std::string JpegIptcBlock(std::span<const std::uint8_t> jpeg);

// For each time dataset of `iim` (TimeSent, ReleaseTime, ExpirationTime, TimeCreated,
// DigitalCreationTime) stored without a zone, gives the dataset of `iptc` read from it (the
// same occurrence of the same dataset) its stored bytes as text. Call inside CatchExiv2.
void KeepIptcTimesAsStored(std::string_view iim, Exiv2::IptcData& iptc);

}  // namespace shrinkwell
