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
// every location: each property whose name begins with "GPS" in any letter case, at any
// depth (exif:GPS*, drone makers' own), photoshop:City, State and Country,
// Iptc4xmpCore:Location and CountryCode, and the IPTC Extension's LocationCreated and
// LocationShown with all their fields.
void FitXmp(Exiv2::XmpData& xmp, int width, int height, bool strip_gps);

// With `strip_gps`, leaves out the IPTC datasets that name a place: City, SubLocation,
// ProvinceState, CountryCode, CountryName and the content's LocationCode and LocationName.
// Call before FoldIptcIntoXmp, so that none of them reaches the XMP.
void FitIptc(Exiv2::IptcData& iptc, bool strip_gps);

// Leaves out every location that strip_gps leaves out above (the GPS IFD, the XMP and IPTC
// places), and nothing else: for a JPEG whose bytes are otherwise kept.
void StripLocation(Exiv2::ExifData& exif, Exiv2::XmpData& xmp, Exiv2::IptcData& iptc);

// For formats with no room for IPTC: adds the XMP form of every IPTC dataset (the IPTC Core
// mapping) that the XMP does not already give. What the XMP gives wins.
void FoldIptcIntoXmp(const Exiv2::IptcData& iptc, Exiv2::XmpData& xmp);

}  // namespace shrinkwell
