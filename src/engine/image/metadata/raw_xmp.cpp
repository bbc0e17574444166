#include "image/metadata/raw_xmp.h"

#include <stdexcept>

#include "image/metadata/jpeg_xmp.h"
#include "image/metadata/xmp_namespaces.h"
#include "image/metadata/xmp_split.h"
#include "image/metadata/xmp_text.h"

namespace shrinkwell {
namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

void FitText(std::string& text, const MetadataTarget& target, std::string& note) {
  std::string said;
  if (FitXmpText(text, {target.width, target.height, target.strip_gps}, said) ==
      XmpTextFit::kRefused) {
    throw std::runtime_error(said);
  }
  if (!said.empty()) note += (note.empty() ? "" : "; ") + said;
}

// True when the text gives the property `key` ("Xmp.dc.description") under whatever prefix
// it binds the property's namespace to, as an element or an attribute.
bool GivesProperty(const std::string& text, const std::string& key) {
  const Exiv2::XmpKey parsed(key);
  const std::string uri = Exiv2::XmpProperties::ns(parsed.groupName());
  for (const char quote : {'"', '\''}) {
    const std::string declared = std::string("=") + quote + uri + quote;
    for (std::size_t at = text.find(declared); at != std::string::npos;
         at = text.find(declared, at + 1)) {
      const std::size_t name = text.rfind("xmlns:", at);
      if (name == std::string::npos) continue;
      const std::string prefix = text.substr(name + 6, at - name - 6);
      const std::string qualified = prefix + ":" + parsed.tagName();
      if (text.find("<" + qualified) != std::string::npos ||
          text.find(qualified + "=") != std::string::npos) {
        return true;
      }
    }
  }
  return false;
}

// Adds the XMP form of every IPTC dataset (the IPTC Core mapping) the text does not already
// give, as a description of its own before the text's </rdf:RDF>. Their namespaces are
// exiv2's own, so encoding them registers nothing.
void FoldIptcIntoText(const Exiv2::IptcData& iptc, std::string& text) {
  Exiv2::XmpData from_iptc;
  Exiv2::copyIptcToXmp(iptc, from_iptc);
  for (auto it = from_iptc.begin(); it != from_iptc.end();) {
    it = GivesProperty(text, it->key()) ? from_iptc.erase(it) : std::next(it);
  }
  if (from_iptc.empty()) return;
  std::string encoded;
  if (Exiv2::XmpParser::encode(encoded, from_iptc, Exiv2::XmpParser::omitPacketWrapper) != 0) {
    throw std::runtime_error("the IPTC could not be written as XMP");
  }
  const std::size_t begin = encoded.find("<rdf:Description");
  const std::size_t end = encoded.rfind("</rdf:RDF>");
  const std::size_t into = text.rfind("</rdf:RDF>");
  if (begin == std::string::npos || end == std::string::npos || end < begin ||
      into == std::string::npos) {
    throw std::runtime_error("the IPTC cannot go into the photo's XMP text");
  }
  text.insert(into, encoded.substr(begin, end - begin));
}

}  // namespace

bool RefusedByToolkit(const std::string& packet) {
  if (packet.empty()) return false;
  Exiv2::XmpData probe;
  return Exiv2::XmpParser::decode(probe, packet) != 0;
}

void TakeJpegXmp(std::span<const std::uint8_t> jpeg, Exiv2::XmpData& xmp, RawXmp& raw) {
  JpegXmp found = ReadJpegXmp(jpeg);
  Exiv2::XmpData extension;
  // A packet naming a namespace the process does not know stays text: as properties it
  // would need the namespace registered for the whole process.
  const bool refused =
      !DeclaresOnlyKnownNamespaces(found.main) || !DeclaresOnlyKnownNamespaces(found.extension) ||
      RefusedByToolkit(found.main) ||
      (!found.extension.empty() && Exiv2::XmpParser::decode(extension, found.extension) != 0);
  if (refused) {
    xmp.clear();
    raw = {std::move(found.main), std::move(found.guid), std::move(found.extension)};
    return;
  }
  if (found.extension.empty()) return;
  for (const Exiv2::Xmpdatum& datum : extension) {
    if (xmp.findKey(Exiv2::XmpKey(datum.key())) == xmp.end()) xmp.add(datum);
  }
  const auto note = xmp.findKey(Exiv2::XmpKey("Xmp.xmpNote.HasExtendedXMP"));
  if (note != xmp.end()) xmp.erase(note);
}

void FitRawXmp(RawXmp& raw, const MetadataTarget& target, const Exiv2::IptcData* iptc_to_fold,
               std::string& note) {
  if (!raw.extension.empty() && target.format != ImageFormat::kJpeg) {
    throw std::runtime_error(
        "the XMP's extension cannot be joined to a packet the XMP toolkit cannot read");
  }
  FitText(raw.packet, target, note);
  if (iptc_to_fold != nullptr) FoldIptcIntoText(*iptc_to_fold, raw.packet);
  if (raw.extension.empty()) return;
  FitText(raw.extension, target, note);
  const std::string guid = ExtensionGuid(raw.extension);
  if (!raw.guid.empty() && guid != raw.guid) {
    ReplaceAll(raw.packet, raw.guid, guid);
    raw.guid = guid;
  }
}

std::optional<JpegXmpParts> OwnJpegXmp(const Exiv2::XmpData& xmp, const RawXmp& raw) {
  if (!raw.packet.empty()) return JpegXmpParts{raw.packet, raw.guid, raw.extension};
  if (xmp.empty() || EncodeForJpeg(xmp).size() <= kJpegXmpPacketRoom) return std::nullopt;
  SplitXmp split = SplitForJpeg(xmp);
  return JpegXmpParts{std::move(split.main), std::move(split.guid), std::move(split.extension)};
}

}  // namespace shrinkwell
