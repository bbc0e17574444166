// An XMP packet edited as text, for the packets the XMP toolkit refuses to parse (photo
// managers write, for instance, one property twice in one rdf:Description). Such a packet is
// carried as its bytes stand, with only what must change for the shrunk output changed where
// the text shows it plainly: a property written as an attribute (tiff:Orientation="6") or
// as an element holding only text (<tiff:Orientation>6</tiff:Orientation>).
#pragma once

#include <string>

namespace shrinkwell {

struct XmpTextTarget {
  int width = 0;  // upright, as encoded
  int height = 0;
  bool strip_gps = false;
};

enum class XmpTextFit {
  kFitted,   // every change made; `note` may still name a property left as it stood
  kRefused,  // the location was asked to go and cannot be taken out of the text
};

// Gives tiff:Orientation "1", exif:PixelXDimension / tiff:ImageWidth the width,
// exif:PixelYDimension / tiff:ImageLength the height and exif:ColorSpace "1" (sRGB), wherever
// the packet holds them; leaves out xmp:Thumbnails and photoshop:ICCProfile where it can;
// with `strip_gps`, leaves out every property whose name begins with "GPS" at any depth and
// the IPTC location properties. Properties are found by namespace, whatever prefix the packet
// binds to it. A property that cannot be changed safely stays as it stood and is named in
// `note`; a location that cannot be left out refuses the packet, with the reason in `note`.
XmpTextFit FitXmpText(std::string& packet, const XmpTextTarget& target, std::string& note);

}  // namespace shrinkwell
