#include "metadata_fit.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace shrinkwell {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool StartsWithGpsAnyCase(std::string_view name) {
  if (name.size() < 3) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return lower(name[0]) == 'g' && lower(name[1]) == 'p' && lower(name[2]) == 's';
}

// The thumbnail in IFD1, the further images of a TIFF-like file (IFD2, IFD3, sub-IFDs) and
// the previews camera makers keep in their maker notes.
bool IsOtherImage(const Exiv2::Exifdatum& datum) {
  const std::string group = datum.groupName();
  if (group == "Thumbnail" || group == "Image2" || group == "Image3" ||
      StartsWith(group, "SubImage") || StartsWith(group, "SubThumb") || group == "NikonPreview") {
    return true;
  }
  const std::string tag = datum.tagName();
  return tag.find("Thumbnail") != std::string::npos || tag.find("Preview") != std::string::npos;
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

bool IsLeftOut(const Exiv2::Exifdatum& datum, bool strip_gps) {
  if (!HasTiffType(datum)) return true;
  if (strip_gps && (datum.groupName() == "GPSInfo" || datum.key() == "Exif.Image.GPSTag")) {
    return true;
  }
  for (std::string_view key : kLeftOutExifKeys) {
    if (datum.key() == key) return true;
  }
  return IsOtherImage(datum);
}

// Gives `key` exactly one value: a damaged block can hold a key twice, and exiv2 would
// change only the first. With `only_if_present`, a key the block lacks stays absent.
template <typename Data, typename Value>
void SetOnce(Data& data, const char* key, const Value& value, bool only_if_present) {
  bool present = false;
  for (auto it = data.begin(); it != data.end();) {
    if (it->key() == key) {
      present = true;
      it = data.erase(it);
    } else {
      ++it;
    }
  }
  if (present || !only_if_present) data[key] = value;
}

// True when any step of the XMP key's path names a property beginning with "GPS":
// "Xmp.exif.GPSLatitude", "Xmp.iptcExt.LocationShown[1]/Iptc4xmpExt:GPSLatitude".
bool IsXmpLocation(const std::string& key) {
  const std::size_t prefix_end = key.find('.', 4);  // after "Xmp."
  if (prefix_end == std::string::npos) return false;
  std::string_view path = std::string_view(key).substr(prefix_end + 1);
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

bool IsLeftOut(const Exiv2::Xmpdatum& datum, bool strip_gps) {
  const std::string key = datum.key();
  if (StartsWith(key, "Xmp.xmp.Thumbnails") || key == "Xmp.photoshop.ICCProfile") return true;
  return strip_gps && IsXmpLocation(key);
}

}  // namespace

void FitExif(Exiv2::ExifData& exif, int width, int height, bool strip_gps) {
  for (auto it = exif.begin(); it != exif.end();) {
    it = IsLeftOut(*it, strip_gps) ? exif.erase(it) : std::next(it);
  }
  if (exif.empty()) return;
  const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
  SetOnce(exif, "Exif.Image.Orientation", std::uint16_t{1}, false);
  SetOnce(exif, "Exif.Photo.PixelXDimension", w, false);
  SetOnce(exif, "Exif.Photo.PixelYDimension", h, false);
  SetOnce(exif, "Exif.Image.ImageWidth", w, true);
  SetOnce(exif, "Exif.Image.ImageLength", h, true);
  SetOnce(exif, "Exif.Photo.ColorSpace", std::uint16_t{1}, true);
}

void FitXmp(Exiv2::XmpData& xmp, int width, int height, bool strip_gps) {
  for (auto it = xmp.begin(); it != xmp.end();) {
    it = IsLeftOut(*it, strip_gps) ? xmp.erase(it) : std::next(it);
  }
  const std::string w = std::to_string(width), h = std::to_string(height);
  SetOnce(xmp, "Xmp.tiff.Orientation", std::string("1"), true);
  SetOnce(xmp, "Xmp.exif.PixelXDimension", w, true);
  SetOnce(xmp, "Xmp.exif.PixelYDimension", h, true);
  SetOnce(xmp, "Xmp.tiff.ImageWidth", w, true);
  SetOnce(xmp, "Xmp.tiff.ImageLength", h, true);
  SetOnce(xmp, "Xmp.exif.ColorSpace", std::string("1"), true);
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
