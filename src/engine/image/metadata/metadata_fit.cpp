#include "image/metadata/metadata_fit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace shrinkwell {
namespace {

// Each entry's key ("Exif.<group>.<tag>", "Xmp.<prefix>.<path>") is made once and every rule
// reads it: a maker note can hold thousands of entries, and exiv2 builds the key, the group
// and the tag name anew at every call.

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool StartsWithGpsAnyCase(std::string_view name) {
  if (name.size() < 3) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return lower(name[0]) == 'g' && lower(name[1]) == 'p' && lower(name[2]) == 's';
}

// The group and the tag (or XMP path) of a key.
struct KeyParts {
  std::string_view group, tag;
};

KeyParts Split(std::string_view key) {
  const std::size_t first = key.find('.');
  const std::size_t second = key.find('.', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return {};
  return {key.substr(first + 1, second - first - 1), key.substr(second + 1)};
}

// The thumbnail in IFD1, the further images of a TIFF-like file (IFD2, IFD3, sub-IFDs) and
// the previews camera makers keep in their maker notes.
bool IsOtherImage(KeyParts parts) {
  const std::string_view group = parts.group;
  return group == "Thumbnail" || group == "Image2" || group == "Image3" ||
         StartsWith(group, "SubImage") || StartsWith(group, "SubThumb") ||
         group == "NikonPreview" || Contains(parts.tag, "Thumbnail") ||
         Contains(parts.tag, "Preview");
}

// IFD0 tags that hold another copy of what is carried apart, or a colour profile the sRGB
// output no longer has, or the place of pixels and images that are not carried.
constexpr std::array<std::string_view, 7> kLeftOutExifKeys = {
    "Exif.Image.InterColorProfile",
    "Exif.Image.ImageResources",
    "Exif.Image.XMLPacket",
    "Exif.Image.IPTCNAA",
    "Exif.Image.SubIFDs",
    "Exif.Image.JPEGInterchangeFormat",
    "Exif.Image.JPEGInterchangeFormatLength"};

// The types TIFF defines (BYTE to DOUBLE, and IFD). exiv2 keeps an entry of any other type
// number as bytes and writes it back as it was; no reader can interpret it, and libtiff
// refuses a directory holding one.
bool HasTiffType(const Exiv2::Exifdatum& datum) {
  const int type = static_cast<int>(datum.typeId());
  return type >= Exiv2::unsignedByte && type <= Exiv2::tiffIfd;
}

bool IsLeftOut(const Exiv2::Exifdatum& datum, std::string_view key, bool strip_gps) {
  if (!HasTiffType(datum)) return true;
  const KeyParts parts = Split(key);
  if (strip_gps && (parts.group == "GPSInfo" || key == "Exif.Image.GPSTag")) return true;
  for (std::string_view left_out : kLeftOutExifKeys) {
    if (key == left_out) return true;
  }
  return IsOtherImage(parts);
}

// True when any step of the XMP path names a property beginning with "GPS":
// "exif:GPSLatitude" in "Xmp.exif.GPSLatitude",
// "Iptc4xmpExt:GPSLatitude" in "Xmp.iptcExt.LocationShown[1]/Iptc4xmpExt:GPSLatitude".
bool HasGpsStep(std::string_view path) {
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    std::string_view step = path.substr(0, slash);
    const std::size_t colon = step.rfind(':');
    if (colon != std::string_view::npos) step = step.substr(colon + 1);
    if (StartsWith(step, "?")) step = step.substr(1);  // a qualifier
    if (StartsWithGpsAnyCase(step)) return true;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return false;
}

// The XMP properties that name a place in words, by exiv2's prefix for their namespace
// (which it uses whatever prefix the file declares): Photoshop's, IPTC Core's and the
// IPTC Extension's structures of where the photo was taken and what place it shows, whose
// fields (Iptc4xmpExt:City, ...) go with them.
struct XmpProperty {
  std::string_view group, name;
};
constexpr std::array<XmpProperty, 7> kXmpPlaces = {{{"photoshop", "City"},
                                                    {"photoshop", "State"},
                                                    {"photoshop", "Country"},
                                                    {"iptc", "Location"},
                                                    {"iptc", "CountryCode"},
                                                    {"iptcExt", "LocationCreated"},
                                                    {"iptcExt", "LocationShown"}}};

bool IsXmpLocation(KeyParts parts) {
  // The top property: "LocationShown" of "LocationShown[1]/Iptc4xmpExt:City".
  const std::string_view top = parts.tag.substr(0, parts.tag.find_first_of("[/"));
  for (const XmpProperty& place : kXmpPlaces) {
    if (parts.group == place.group && top == place.name) return true;
  }
  return HasGpsStep(parts.tag);
}

bool IsLeftOut(std::string_view key, bool strip_gps) {
  if (StartsWith(key, "Xmp.xmp.Thumbnails") || key == "Xmp.photoshop.ICCProfile") return true;
  return strip_gps && IsXmpLocation(Split(key));
}

// The IPTC datasets (IIM record 2) that name a place: the content's location code and
// name, city, sub-location, province or state, country code and country name.
constexpr std::array<std::uint16_t, 7> kIptcPlaces = {
    Exiv2::IptcDataSets::LocationCode,  Exiv2::IptcDataSets::LocationName,
    Exiv2::IptcDataSets::City,          Exiv2::IptcDataSets::SubLocation,
    Exiv2::IptcDataSets::ProvinceState, Exiv2::IptcDataSets::CountryCode,
    Exiv2::IptcDataSets::CountryName};

bool IsIptcLocation(const Exiv2::Iptcdatum& datum) {
  if (datum.record() != Exiv2::IptcDataSets::application2) return false;
  return std::find(kIptcPlaces.begin(), kIptcPlaces.end(), datum.tag()) != kIptcPlaces.end();
}

// Keys given a value of the output's own, and whether each must already be there to get it.
struct Replacement {
  const char* key;
  bool only_if_present;
};

// Leaves out what `left_out(datum, key)` says, and every entry of the replaced keys (a
// damaged block can hold a key twice, and exiv2 would change only the first); answers which
// replaced keys were there.
template <typename Data, std::size_t N, typename LeftOut>
std::array<bool, N> Sift(Data& data, const std::array<Replacement, N>& replaced, LeftOut left_out) {
  std::array<bool, N> present{};
  for (auto it = data.begin(); it != data.end();) {
    const std::string key = it->key();
    bool erase = false;
    for (std::size_t i = 0; i < N; ++i) {
      if (key == replaced[i].key) present[i] = erase = true;
    }
    it = erase || left_out(*it, key) ? data.erase(it) : std::next(it);
  }
  return present;
}

}  // namespace

void FitExif(Exiv2::ExifData& exif, int width, int height, bool strip_gps) {
  static constexpr std::array<Replacement, 6> kReplaced = {{{"Exif.Image.Orientation", false},
                                                            {"Exif.Photo.PixelXDimension", false},
                                                            {"Exif.Photo.PixelYDimension", false},
                                                            {"Exif.Image.ImageWidth", true},
                                                            {"Exif.Image.ImageLength", true},
                                                            {"Exif.Photo.ColorSpace", true}}};
  const auto present = Sift(exif, kReplaced, [&](const Exiv2::Exifdatum& datum, const auto& key) {
    return IsLeftOut(datum, key, strip_gps);
  });
  if (exif.empty()) return;  // only what was left out or replaced: nothing to carry
  const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
  exif[kReplaced[0].key] = std::uint16_t{1};
  exif[kReplaced[1].key] = w;
  exif[kReplaced[2].key] = h;
  if (present[3]) exif[kReplaced[3].key] = w;
  if (present[4]) exif[kReplaced[4].key] = h;
  if (present[5]) exif[kReplaced[5].key] = std::uint16_t{1};  // sRGB
}

void FitXmp(Exiv2::XmpData& xmp, int width, int height, bool strip_gps) {
  static constexpr std::array<Replacement, 6> kReplaced = {{{"Xmp.tiff.Orientation", true},
                                                            {"Xmp.exif.PixelXDimension", true},
                                                            {"Xmp.exif.PixelYDimension", true},
                                                            {"Xmp.tiff.ImageWidth", true},
                                                            {"Xmp.tiff.ImageLength", true},
                                                            {"Xmp.exif.ColorSpace", true}}};
  const auto present = Sift(xmp, kReplaced, [&](const Exiv2::Xmpdatum&, const auto& key) {
    return IsLeftOut(key, strip_gps);
  });
  const std::string values[] = {"1",
                                std::to_string(width),
                                std::to_string(height),
                                std::to_string(width),
                                std::to_string(height),
                                "1"};
  for (std::size_t i = 0; i < kReplaced.size(); ++i) {
    if (present[i]) xmp[kReplaced[i].key] = values[i];
  }
}

void FitIptc(Exiv2::IptcData& iptc, bool strip_gps) {
  if (!strip_gps) return;
  for (auto it = iptc.begin(); it != iptc.end();) {
    it = IsIptcLocation(*it) ? iptc.erase(it) : std::next(it);
  }
}

void StripLocation(Exiv2::ExifData& exif, Exiv2::XmpData& xmp, Exiv2::IptcData& iptc) {
  for (auto it = exif.begin(); it != exif.end();) {
    const std::string key = it->key();
    const bool location = Split(key).group == "GPSInfo" || key == "Exif.Image.GPSTag";
    it = location ? exif.erase(it) : std::next(it);
  }
  for (auto it = xmp.begin(); it != xmp.end();) {
    const std::string key = it->key();
    it = IsXmpLocation(Split(key)) ? xmp.erase(it) : std::next(it);
  }
  FitIptc(iptc, true);
}

void FoldIptcIntoXmp(const Exiv2::IptcData& iptc, Exiv2::XmpData& xmp) {
  if (iptc.empty()) return;
  Exiv2::XmpData from_iptc;
  Exiv2::copyIptcToXmp(iptc, from_iptc);
  for (const Exiv2::Xmpdatum& datum : from_iptc) {
    if (xmp.findKey(Exiv2::XmpKey(datum.key())) == xmp.end()) xmp.add(datum);
  }
}

}  // namespace shrinkwell
