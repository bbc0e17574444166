// Photos carrying EXIF, XMP and IPTC, made with libexiv2 (HEIF and AVIF through libheif,
// which exiv2 cannot write), and a reader of what a file carries.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "image/image.h"

namespace shrinkwell::testing {

// What every metadata fixture says; the keys below hold these values.
inline constexpr char kFixtureMake[] = "Shrinkwell Test Optics";
inline constexpr char kFixtureModel[] = "STO-35 Mark II";
inline constexpr char kFixtureRating[] = "4";  // Xmp.xmp.Rating
inline constexpr char kFixtureCaption[] = "Harbour at dawn, seen from the lighthouse";
inline constexpr char kFixtureLatitude[] = "48/1 51/1 2964/100";  // Exif.GPSInfo.GPSLatitude

// The place the fixture names in words beside its GPS position, as photo managers write it:
// in IPTC (where the fixture has IPTC) and in XMP, each key below holding kFixtureCity or
// another part of the place. The IPTC Extension's LocationCreated and LocationShown are
// bags of one structure each (city and country; LocationShown's also a GPS position),
// whose fields exiv2 names "Xmp.iptcExt.LocationShown[1]/<prefix>:City".
inline constexpr char kFixtureCity[] = "Brest";
inline constexpr std::array<const char*, 5> kFixtureIptcPlaceKeys = {
    "Iptc.Application2.City", "Iptc.Application2.SubLocation", "Iptc.Application2.ProvinceState",
    "Iptc.Application2.CountryCode", "Iptc.Application2.CountryName"};
inline constexpr std::array<const char*, 9> kFixtureXmpPlaceKeys = {
    "Xmp.photoshop.City",
    "Xmp.photoshop.State",
    "Xmp.photoshop.Country",
    "Xmp.iptc.Location",
    "Xmp.iptc.CountryCode",
    "Xmp.iptcExt.LocationCreated",
    "Xmp.iptcExt.LocationCreated[1]",
    "Xmp.iptcExt.LocationShown",
    "Xmp.iptcExt.LocationShown[1]"};

struct MetadataFixture {
  int orientation = 1;  // Exif.Image.Orientation and Xmp.tiff.Orientation
  // The TIFF type of Exif.Image.Orientation: 3 SHORT as the standard has it, 4 LONG as some
  // Panasonic cameras write it, 9 SLONG, 1 BYTE.
  int orientation_type = 3;
  bool thumbnail = true;  // a JPEG thumbnail in IFD1
  // The caption as Iptc.Application2.Caption; false: as Xmp.dc.description (for the
  // formats without IPTC).
  bool iptc = true;
  // Xmp.dc.description of its own beside the IPTC caption; null: none.
  const char* xmp_description = nullptr;
  // An XMP property of this many bytes (Xmp.photoshop.Instructions); 0: none.
  int xmp_filler_bytes = 0;
};

// `photo` (a whole JPEG, PNG, WebP or TIFF file of `width` × `height` as stored) with the
// fixture's metadata: make, model, orientation, pixel sizes (Exif.Photo.PixelX/YDimension,
// Exif.Image.ImageWidth/ImageLength, Xmp.exif.PixelX/YDimension), ColorSpace "uncalibrated",
// GPS position (EXIF and XMP), the place in words (IPTC and XMP, above), rating (XMP),
// caption and thumbnail.
std::vector<std::uint8_t> WithMetadata(const std::vector<std::uint8_t>& photo, int width,
                                       int height, const MetadataFixture& fixture);

// `image` encoded as HEIF or AVIF with the same metadata (EXIF and XMP; the caption and the
// place in XMP only).
std::vector<std::uint8_t> HeifWithMetadata(const Image& image, ImageFormat format,
                                           const MetadataFixture& fixture);

// One IPTC (IIM) dataset as stored: 0x1C, record, dataset, a two-byte length, the value.
std::string IimDataset(int record, int dataset, const std::string& value);

// `jpeg` with `iim` as its IPTC block, in a Photoshop resource 0x0404 of an APP13 segment
// after SOI, as photo managers store it.
std::vector<std::uint8_t> WithIptcBlock(const std::vector<std::uint8_t>& jpeg,
                                        const std::string& iim);

// Every EXIF, XMP and IPTC key a file carries, with its value as exiv2 writes it as text
// (for a repeated key, the last): read by exiv2, or for HEIF and AVIF found by libheif and
// decoded by exiv2. Throws when the file cannot be read.
std::map<std::string, std::string> MetadataOf(const std::vector<std::uint8_t>& file);

// Every tag `exiftool -j -G1 -a` finds in a file, a reader we did not write, as
// "Group:Tag" (IFD0:Make, XMP-iptcExt:LocationShownCity, IPTC:City) with its value as JSON
// text; structures come flattened into one tag per field. Throws when exiftool cannot be
// run or answers no tags: a test that needs it fails where it is missing.
std::map<std::string, std::string> ExiftoolTagsOf(const std::vector<std::uint8_t>& file);

// The bytes of one binary tag as `exiftool -b -TAG` extracts them (MPImage2: the second
// picture an MPF index names); empty when the file has no such tag. Throws when exiftool
// cannot be run.
std::vector<std::uint8_t> ExiftoolBinaryOf(const std::vector<std::uint8_t>& file,
                                           const std::string& tag);

}  // namespace shrinkwell::testing
