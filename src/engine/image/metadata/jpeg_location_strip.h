// A JPEG without its location, every other byte of its picture kept: what --lossless-jxl
// recompresses when the location is to go (libjxl 0.7 cannot leave EXIF out of a reversible
// transcode, so it goes from the JPEG first, and the JPEG XL file then rebuilds this JPEG).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace shrinkwell {

// Puts into `stripped` the JPEG with its EXIF GPS IFD, its XMP places and GPS properties and
// its IPTC places left out (metadata_fit.h, StripLocation), through libexiv2, which rewrites
// only the metadata segments. A JPEG that has none of them comes back unchanged. False, with
// a reason, when exiv2 cannot read or write the JPEG's metadata.
bool StripJpegLocation(std::span<const std::uint8_t> jpeg, std::vector<std::uint8_t>& stripped,
                       bool& had_location, std::string& error);

}  // namespace shrinkwell
