// The changes that make a photo's EXIF, XMP and IPTC true of its shrunk output: the pixels
// are upright, smaller, in sRGB and have no thumbnail beside them.
#pragma once

#include "image/metadata/exiv2_library.h"

namespace shrinkwell {

// Orientation 1; PixelXDimension and PixelYDimension (and ImageWidth and ImageLength where
// present) give `width` × `height`; ColorSpace, where present, says sRGB. Leaves out the
// thumbnail (IFD1) and every other image or preview the block carries, the colour profile,
// the Photoshop resources, the XMP and IPTC copies that TIFF keeps in tags (they travel as
// XMP and IPTC) and entries of no TIFF type; with `strip_gps`, the GPS IFD.
void FitExif(Exiv2::ExifData& exif, int width, int height, bool strip_gps);

// The same for XMP, which only gets values where it has the property: tiff:Orientation,
// exif:PixelXDimension, exif:PixelYDimension, tiff:ImageWidth, tiff:ImageLength,
// exif:ColorSpace. Leaves out xmp:Thumbnails and photoshop:ICCProfile; with `strip_gps`,
// every property whose name begins with "GPS" in any letter case, at any depth (exif:GPS*,
// the location structures of IPTC Extension, drone makers' own).
void FitXmp(Exiv2::XmpData& xmp, int width, int height, bool strip_gps);

// For formats with no room for IPTC: adds the XMP form of every IPTC dataset (the IPTC Core
// mapping) that the XMP does not already give. What the XMP gives wins.
void FoldIptcIntoXmp(const Exiv2::IptcData& iptc, Exiv2::XmpData& xmp);

}  // namespace shrinkwell
