// Starting files for the metadata target: one photo of each format the metadata layer reads,
// carrying EXIF (with a maker note, GPS and a thumbnail), XMP and IPTC.
#pragma once

#include <filesystem>

namespace shrinkwell {

void WriteMetadataSeeds(const std::filesystem::path& folder);

}  // namespace shrinkwell
