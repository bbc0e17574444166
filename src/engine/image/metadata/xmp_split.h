// Parsed XMP serialized for a JPEG: whole in one packet when it fits into one APP1 segment,
// else as a main packet and an extension (see jpeg_xmp.h). The largest top-level properties
// go to the extension first, so that the small, often read ones stay in the main packet.
#pragma once

#include <string>

#include "image/metadata/exiv2_library.h"

namespace shrinkwell {

struct SplitXmp {
  std::string main;
  std::string guid;       // empty when there is no extension
  std::string extension;  // serialized without a packet wrapper
};

// Throws (as exiv2 does) when the toolkit cannot serialize the XMP, or when the main packet
// would not fit even with every other property moved out.
SplitXmp SplitForJpeg(const Exiv2::XmpData& xmp);

// Serializes the XMP as exiv2 does when it writes a JPEG's XMP segment itself.
std::string EncodeForJpeg(const Exiv2::XmpData& xmp);

}  // namespace shrinkwell
