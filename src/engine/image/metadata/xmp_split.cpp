#include "image/metadata/xmp_split.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "image/metadata/jpeg_xmp.h"

namespace shrinkwell {
namespace {

constexpr char kGuidKey[] = "Xmp.xmpNote.HasExtendedXMP";

std::string Encode(const Exiv2::XmpData& xmp, std::uint32_t flags) {
  std::string packet;
  if (Exiv2::XmpParser::encode(packet, xmp, static_cast<std::uint16_t>(flags)) > 1) {
    throw std::runtime_error("XMP could not be written");
  }
  return packet;
}

// "Xmp.dc.subject" for "Xmp.dc.subject[2]" and "Xmp.crs.Look/crs:Name".
std::string TopLevel(const std::string& key) {
  const std::size_t name = key.find('.', 4);
  const std::size_t end = key.find_first_of("[/", name == std::string::npos ? 0 : name);
  return key.substr(0, end);
}

}  // namespace

std::string EncodeForJpeg(const Exiv2::XmpData& xmp) {
  return Encode(xmp, Exiv2::XmpParser::useCompactFormat | Exiv2::XmpParser::omitAllFormatting);
}

SplitXmp SplitForJpeg(const Exiv2::XmpData& xmp) {
  SplitXmp split;
  split.main = EncodeForJpeg(xmp);
  if (split.main.size() <= kJpegXmpPacketRoom) return split;
  // The top-level properties by the bytes of their values, largest first.
  std::map<std::string, std::size_t> sizes;
  for (const Exiv2::Xmpdatum& datum : xmp) {
    if (datum.key() != kGuidKey) sizes[TopLevel(datum.key())] += datum.size() + datum.key().size();
  }
  std::vector<std::pair<std::string, std::size_t>> largest(sizes.begin(), sizes.end());
  std::sort(largest.begin(), largest.end(),
            [](const auto& a, const auto& b) { return a.second > b.second; });
  Exiv2::XmpData main = xmp, extension;
  main[kGuidKey] = std::string(32, '0');  // its room, while the rest is chosen
  for (const auto& [top, size] : largest) {
    for (auto it = main.begin(); it != main.end();) {
      if (TopLevel(it->key()) != top) {
        ++it;
        continue;
      }
      extension.add(*it);
      it = main.erase(it);
    }
    if (EncodeForJpeg(main).size() <= kJpegXmpPacketRoom) break;
  }
  split.extension =
      Encode(extension, Exiv2::XmpParser::omitPacketWrapper | Exiv2::XmpParser::useCompactFormat);
  split.guid = ExtensionGuid(split.extension);
  main[kGuidKey] = split.guid;
  split.main = EncodeForJpeg(main);
  if (split.main.size() > kJpegXmpPacketRoom) {
    throw std::runtime_error("the XMP's main part does not fit into a JPEG segment");
  }
  return split;
}

}  // namespace shrinkwell
