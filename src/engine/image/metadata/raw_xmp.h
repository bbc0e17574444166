// The XMP that does not travel as parsed properties: a packet the XMP toolkit refuses (carried
// as its text, see xmp_text.h), and a JPEG's Extended XMP (see jpeg_xmp.h), joined to the
// parsed properties when the toolkit reads both parts and otherwise carried beside the packet.
// Everything here runs inside CatchExiv2 and throws its reasons.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "image/metadata/exiv2_library.h"
#include "image/metadata/photo_metadata.h"

namespace shrinkwell {

struct RawXmp {
  std::string packet;     // empty: the XMP, if any, is parsed
  std::string guid;       // from a JPEG: the extension's GUID as the packet names it
  std::string extension;  // from a JPEG: the extension, as it stood
};

// True when the toolkit cannot parse `packet` (and it is not empty).
bool RefusedByToolkit(const std::string& packet);

// After exiv2 has read a JPEG (`xmp` its main packet's properties): reads the Extended XMP
// and joins it to `xmp`, leaving out xmpNote:HasExtendedXMP, when the toolkit parses it; when
// it refuses either part, or either declares a namespace the process does not know, both go
// into `raw` as text.
void TakeJpegXmp(std::span<const std::uint8_t> jpeg, Exiv2::XmpData& xmp, RawXmp& raw);

// Makes the text true of `target` (see FitXmpText), its extension too, naming it anew when it
// changed; `iptc_to_fold` (IPTC for a format with no room for it; null: none) goes into the
// text as the IPTC Core mapping has it, where the text does not give the property already.
// Throws when a location asked to go stays, when an extension would have to be joined to the
// text (every format but JPEG), or when the text has no rdf:RDF to take the IPTC. `note`
// says what stayed.
void FitRawXmp(RawXmp& raw, const MetadataTarget& target, const Exiv2::IptcData* iptc_to_fold,
               std::string& note);

struct JpegXmpParts {
  std::string main, guid, extension;
};

// The XMP segments a JPEG output gets by our hand: the text and its extension, or the
// parsed properties split when they do not fit into one segment. Null when exiv2 writes the
// parsed properties itself, as it always did for what fits.
std::optional<JpegXmpParts> OwnJpegXmp(const Exiv2::XmpData& xmp, const RawXmp& raw);

}  // namespace shrinkwell
