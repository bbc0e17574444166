#include "image/metadata/raw_xmp.h"

#include <stdexcept>

#include "image/metadata/jpeg_xmp.h"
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

}  // namespace

bool RefusedByToolkit(const std::string& packet) {
  if (packet.empty()) return false;
  Exiv2::XmpData probe;
  return Exiv2::XmpParser::decode(probe, packet) != 0;
}

void TakeJpegXmp(std::span<const std::uint8_t> jpeg, Exiv2::XmpData& xmp, RawXmp& raw) {
  JpegXmp found = ReadJpegXmp(jpeg);
  Exiv2::XmpData extension;
  const bool refused =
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

void FitRawXmp(RawXmp& raw, const MetadataTarget& target, bool iptc_to_fold, std::string& note) {
  if (!raw.extension.empty() && target.format != ImageFormat::kJpeg) {
    throw std::runtime_error(
        "the XMP's extension cannot be joined to a packet the XMP toolkit cannot read");
  }
  if (iptc_to_fold) {
    throw std::runtime_error("the IPTC cannot go into an XMP packet the XMP toolkit cannot read");
  }
  FitText(raw.packet, target, note);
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
