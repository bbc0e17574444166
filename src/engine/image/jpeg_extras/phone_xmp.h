// What a phone writes into a JPEG's XMP about the parts it appends after the picture, read
// and changed as text so that everything else in the packet stays as it stood:
//
//   GCamera:MotionPhoto, MotionPhotoVersion, ...   a Motion Photo (its video last in the file)
//   GCamera:MicroVideo, MicroVideoOffset           the older form: the video's distance from
//                                                  the end of the file
//   hdrgm:Version                                  an Ultra HDR photo (a gain map follows)
//   Container:Directory                            the parts in file order, each an Item with
//                                                  Mime, Semantic, Length and Padding
//
// A property is found whatever prefix the packet binds to its namespace, written as an
// attribute (GCamera:MotionPhoto="1") or as an element holding only text. The packet is read
// with the XMP tag scanner (xmp_tags.h): one it does not read says nothing here, so that the
// parts after the picture are then unknown and the photo is passed by.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shrinkwell {

struct ContainerItem {
  std::string mime;
  std::string semantic;  // "Primary", "MotionPhoto", "GainMap", ...
  std::size_t length = 0;
  std::size_t padding = 0;
  bool has_length = false;
  bool has_padding = false;
};

struct PhoneXmp {
  bool motion_photo = false;  // GCamera:MotionPhoto is 1
  bool micro_video = false;   // GCamera:MicroVideo is 1
  std::size_t micro_video_offset = 0;
  std::string gain_map_version;  // hdrgm:Version; empty when absent
  std::vector<ContainerItem> items;
  // Every GCamera property of simple text, by name, for a packet of our own.
  std::vector<std::pair<std::string, std::string>> camera;

  const ContainerItem* Item(std::string_view semantic) const;
};

PhoneXmp ReadPhoneXmp(std::string_view packet);

// A whole packet that holds only `xmp`: for an output that carries a phone's parts but not
// the photo's metadata.
std::string PhoneXmpPacket(const PhoneXmp& xmp);

// Edits of a packet's text; each answers false, changing nothing, when the packet does not
// hold what it would change.
bool SetContainerItemLength(std::string& packet, std::string_view semantic, std::size_t length);
bool RemoveContainerItem(std::string& packet, std::string_view semantic);
// Sets GCamera:`name` to `value` where the packet holds it.
bool SetCameraProperty(std::string& packet, std::string_view name, std::string_view value);
// Takes hdrgm:Version out.
bool RemoveGainMapVersion(std::string& packet);

}  // namespace shrinkwell
