// Photos as cameras and photo managers leave them, with data after the picture that is no
// phone's: built from the public descriptions of each (exiftool's Minolta and FotoStation
// tables), not through our own writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shrinkwell::testing {

using Bytes = std::vector<std::uint8_t>;

// What the FotoStation fixture's IPTC record says (Iptc.Application2.Caption), and the
// maker of the Minolta fixture (Exif.Image.Make).
inline constexpr char kTrailerCaption[] = "Quay at low tide, from the ferry";
inline constexpr char kMinoltaMake[] = "KONICA MINOLTA";

// A Konica Minolta DiMAGE photo: `jpeg` given an EXIF APP1 (big-endian: IFD0 with Make and
// Model, an Exif IFD with a MakerNote that is a bare IFD holding MakerNoteVersion "MLT0",
// PreviewImageStart (0x0088) and PreviewImageLength (0x0089)), then after the picture 560
// bytes of 0x00, three stray bytes and `preview` with its first byte 0x02, as the cameras
// write it, where the maker note points.
Bytes MinoltaPreviewPhoto(const Bytes& jpeg, const Bytes& preview);

// A FotoWare FotoStation trailer after `jpeg`'s picture: a thumbnail record (type 3), a
// preview record (4), an IPTC record (1) holding `iim`, and a SoftEdit record (2) of crop
// and rotation settings, each its data and the footer (type, size with the footer, A1 B2 C3 D4).
Bytes FotoStationPhoto(const Bytes& jpeg, const Bytes& thumbnail, const Bytes& preview,
                       const std::string& iim);

// The closing boundary line of a web form's upload, as browsers leave it after a file
// saved from the request's body: CRLF, "--", the boundary, "--", CRLF (45 bytes).
std::string FormBoundaryLine();

}  // namespace shrinkwell::testing
