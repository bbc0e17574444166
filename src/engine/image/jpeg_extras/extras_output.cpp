#include "image/jpeg_extras/extras_output.h"

#include <algorithm>
#include <string_view>

#include "image/byte_order.h"
#include "image/jpeg/jpeg_layout.h"
#include "image/jpeg/jpeg_markers.h"
#include "image/jpeg_extras/mpf_index.h"
#include "image/metadata/jpeg_xmp.h"

namespace shrinkwell {
namespace {

constexpr std::string_view kXmpHeader{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::size_t kSegmentRoom = 65533;

bool MotionProperty(const std::string& name) {
  return name.starts_with("MotionPhoto") || name.starts_with("MicroVideo");
}

void RemoveItem(PhoneXmp& xmp, std::string_view semantic) {
  std::erase_if(xmp.items, [&](const ContainerItem& item) { return item.semantic == semantic; });
}

// The photo's XMP, as the output carries it when its metadata is not kept.
PhoneXmp OwnXmp(const CarriedExtras& extras) {
  PhoneXmp xmp = extras.xmp;
  for (ContainerItem& item : xmp.items) {
    if (item.semantic == "GainMap" && !extras.gain_map.empty())
      item.length = extras.gain_map.size();
  }
  if (extras.gain_map_dropped) {
    RemoveItem(xmp, "GainMap");
    xmp.gain_map_version.clear();
  }
  if (extras.motion_dropped) {
    RemoveItem(xmp, "MotionPhoto");
    std::erase_if(xmp.camera, [](const auto& entry) { return MotionProperty(entry.first); });
  }
  if (xmp.items.size() == 1 && xmp.items[0].semantic == "Primary") xmp.items.clear();
  return xmp;
}

// The photo's XMP, as it went into the output with the rest of its metadata, changed where
// it speaks of the parts.
std::string FittedPacket(std::string packet, const CarriedExtras& extras) {
  if (!extras.gain_map.empty()) SetContainerItemLength(packet, "GainMap", extras.gain_map.size());
  if (extras.gain_map_dropped) {
    RemoveContainerItem(packet, "GainMap");
    RemoveGainMapVersion(packet);
  }
  if (extras.motion_dropped) {
    RemoveContainerItem(packet, "MotionPhoto");
    SetCameraProperty(packet, "MotionPhoto", "0");
    SetCameraProperty(packet, "MicroVideo", "0");
    SetCameraProperty(packet, "MicroVideoOffset", "0");
  }
  return packet;
}

bool ReplaceMainXmp(std::vector<std::uint8_t>& jpeg, std::string_view packet, std::string& error) {
  for (const JpegSegment& segment : JpegHeaderSegments(jpeg)) {
    if (segment.marker != jpeg_marker::kApp1 || !segment.payload.starts_with(kXmpHeader)) continue;
    const std::size_t length = 2 + kXmpHeader.size() + packet.size();
    if (length > kSegmentRoom + 2) {
      error = "its XMP grew too large for its segment";
      return false;
    }
    std::vector<std::uint8_t> replacement(2 + length);
    replacement[0] = 0xFF, replacement[1] = jpeg_marker::kApp1;
    PutBe16(&replacement[2], static_cast<std::uint16_t>(length));
    const auto packet_at = std::copy(kXmpHeader.begin(), kXmpHeader.end(), replacement.begin() + 4);
    std::copy(packet.begin(), packet.end(), packet_at);
    const auto begin = jpeg.begin() + static_cast<std::ptrdiff_t>(segment.begin);
    const auto end = jpeg.begin() + static_cast<std::ptrdiff_t>(segment.end());
    jpeg.insert(jpeg.erase(begin, end), replacement.begin(), replacement.end());
    return true;
  }
  error = "its XMP segment was not found";
  return false;
}

// Whether a picture follows the first, indexed by the MPF segment: a gain map or another
// eye (ReadJpegExtras never finds both).
bool HasFollowingPicture(const CarriedExtras& extras) {
  return !extras.gain_map.empty() || extras.other_eye.has_value();
}

}  // namespace

bool FitExtrasHeader(std::vector<std::uint8_t>& jpeg, const CarriedExtras& extras,
                     std::string& error) {
  const std::string kept = ReadJpegXmp(jpeg).main;
  if (!kept.empty()) {
    const std::string fitted = FittedPacket(kept, extras);
    if (fitted != kept && !ReplaceMainXmp(jpeg, fitted, error)) return false;
  } else {
    const PhoneXmp own = OwnXmp(extras);
    if (!own.camera.empty() || !own.gain_map_version.empty() || !own.items.empty()) {
      if (!InsertJpegXmp(jpeg, PhoneXmpPacket(own), "", "", error)) return false;
    }
  }
  if (HasFollowingPicture(extras)) {
    const std::uint32_t following =
        extras.gain_map.empty() ? extras.other_eye_attribute : extras.gain_map_attribute;
    const auto segment =
        MakeMpfSegment({extras.primary_attribute, following}, extras.primary_fields);
    const auto at =
        jpeg.begin() + static_cast<std::ptrdiff_t>(AfterLeadingApplicationSegments(jpeg));
    jpeg.insert(at, segment.begin(), segment.end());
  }
  return true;
}

bool AppendExtras(std::vector<std::uint8_t>& jpeg, const CarriedExtras& extras,
                  std::span<const std::uint8_t> other_eye, std::string& error) {
  if (HasFollowingPicture(extras)) {
    const std::span<const std::uint8_t> following =
        extras.gain_map.empty() ? other_eye : std::span<const std::uint8_t>(extras.gain_map);
    if (!PatchMpfIndex(jpeg, {following.size()})) {
      error = "its multi-picture index was not found";
      return false;
    }
    jpeg.insert(jpeg.end(), following.begin(), following.end());
  }
  jpeg.insert(jpeg.end(), extras.tail.begin(), extras.tail.end());
  return true;
}

}  // namespace shrinkwell
