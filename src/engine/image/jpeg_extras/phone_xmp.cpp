/*
 * Reads a phone's photo properties out of an XMP packet, writes a fresh packet from such
 * properties, and edits single ones in place. Work on an existing packet starts with Scan, which
 * yields the tags with their byte offsets and one prefix table; FindProperty turns these into a
 * Found, two ranges in the packet's text. The reader copies the value ranges out, while the
 * editors replace or erase one range. Ranges fit the text only as scanned, so each editor scans
 * afresh and makes a single change.
 */
#include "image/jpeg_extras/phone_xmp.h"

#include <charconv>
#include <map>
#include <optional>

#include "image/metadata/xmp_tags.h"

namespace shrinkwell {
namespace {

constexpr std::string_view kCameraNs = "http://ns.google.com/photos/1.0/camera/";
constexpr std::string_view kContainerNs = "http://ns.google.com/photos/1.0/container/";
constexpr std::string_view kItemNs = "http://ns.google.com/photos/1.0/container/item/";
constexpr std::string_view kGainMapNs = "http://ns.adobe.com/hdr-gain-map/1.0/";
constexpr std::string_view kRdfNs = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr auto npos = std::string_view::npos;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A packet's tags and the namespaces its prefixes are bound to.
struct ScannedPacket {
  std::vector<XmpTag> tags;
  std::map<std::string_view, std::string_view> namespaces;

  // The local part of `qualified` when its prefix is bound to `uri`, else "".
  std::string_view Local(std::string_view qualified, std::string_view uri) const {
    // Namespaces are compared by URI: with `cam` bound to kCameraNs, `cam:MotionPhoto` gives
    // `MotionPhoto`. A name with no colon or an unbound prefix gives an empty view.
    const std::size_t colon = qualified.find(':');
    if (colon == npos) return {};
    const auto at = namespaces.find(qualified.substr(0, colon));
    return at != namespaces.end() && at->second == uri ? qualified.substr(colon + 1)
                                                       : std::string_view();
  }
  bool Is(std::string_view qualified, std::string_view uri, std::string_view local) const {
    // Local answers "" for a name outside the namespace, so an empty `local` would match each such
    // name; the first test prevents that, and CameraProperties relies on it.
    return !local.empty() && Local(qualified, uri) == local;
  }
  // The index of the tag that ends the element opened by tags[open] (itself when empty).
  std::optional<std::size_t> Closing(std::size_t open) const {
    if (tags[open].self_closing) return open;
    const auto end = ElementEnd(tags, open);
    // ElementEnd's answer is an offset in the text; the loop turns it back into a tag index.
    // Without an answer the loop is never entered and the result is nullopt.
    for (std::size_t i = open + 1; end && i < tags.size(); ++i) {
      if (tags[i].end == *end) return i;
    }
    return std::nullopt;
  }
};

std::optional<ScannedPacket> Scan(std::string_view packet) {
  auto tags = ScanXmpTags(packet);
  if (!tags) return std::nullopt;
  auto namespaces = XmpNamespaces(*tags);
  if (!namespaces) return std::nullopt;
  return ScannedPacket{std::move(*tags), std::move(*namespaces)};
}

// Where a property of simple text stands: all of it (an attribute with the space before it,
// or a whole element) and its value.
struct Found {
  // Byte offsets into the scanned packet, ends exclusive. For `<a:b>1</a:b>` standing at 0 the
  // whole is 0 to 12 and the value 5 to 6. Removal erases the first range, replacement overwrites
  // the second.
  std::size_t begin = 0, end = 0;
  std::size_t value_begin = 0, value_end = 0;
  std::string_view Value(std::string_view text) const {
    return text.substr(value_begin, value_end - value_begin);
  }
};

// A property of simple text named by `uri` and `local` in tags [first, last]: an attribute of
// one of them, or an element whose start tag its own end tag follows.
std::optional<Found> FindProperty(const ScannedPacket& scanned, std::size_t first,
                                  std::size_t last, std::string_view uri, std::string_view local) {
  const auto& tags = scanned.tags;
  // The first match in tag order wins, a tag's attributes being tried before its own name. `last`
  // is inclusive, so the overload for the whole packet has to answer for an empty tag list itself,
  // where size() - 1 would wrap.
  for (std::size_t i = first; i <= last && i < tags.size(); ++i) {
    const XmpTag& tag = tags[i];
    if (tag.closing) continue;
    for (const XmpAttribute& attribute : tag.attributes) {
      if (scanned.Is(attribute.name, uri, local)) {
        return Found{attribute.begin, attribute.end, attribute.value_begin, attribute.value_end};
      }
    }
    // The very next tag must be the matching end tag, so an element with children is passed over.
    // The value is the text between the two tags and may be empty.
    if (!tag.self_closing && scanned.Is(tag.name, uri, local) && i + 1 < tags.size() &&
        tags[i + 1].closing && tags[i + 1].name == tag.name) {
      return Found{tag.begin, tags[i + 1].end, tag.end, tags[i + 1].begin};
    }
  }
  return std::nullopt;
}

std::optional<Found> FindProperty(const ScannedPacket& scanned, std::string_view uri,
                                  std::string_view local) {
  return scanned.tags.empty() ? std::nullopt
                              : FindProperty(scanned, 0, scanned.tags.size() - 1, uri, local);
}

// Reads a whole decimal number with white space allowed around it. Anything else gives 0, the same
// as a written 0: an empty text, "12px", "-1", or a number too large for size_t.
std::size_t ToSize(std::string_view text) {
  std::size_t value = 0;
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

// A Container:Item element: the indexes of its start and end tags.
struct ItemTags {
  std::size_t open = 0, close = 0;
};

std::vector<ItemTags> Items(const ScannedPacket& scanned) {
  std::vector<ItemTags> items;
  for (std::size_t i = 0; i < scanned.tags.size(); ++i) {
    const XmpTag& tag = scanned.tags[i];
    if (tag.closing || !scanned.Is(tag.name, kContainerNs, "Item")) continue;
    if (const auto close = scanned.Closing(i)) items.push_back({i, *close});
  }
  return items;
}

std::optional<ItemTags> ItemOf(const ScannedPacket& scanned, std::string_view packet,
                               std::string_view semantic) {
  for (const ItemTags& item : Items(scanned)) {
    const auto found = FindProperty(scanned, item.open, item.close, kItemNs, "Semantic");
    if (found && found->Value(packet) == semantic) return item;
  }
  return std::nullopt;
}

// Fits text for a double-quoted attribute. Each character is handled once, so `a&b<c` becomes
// `a&amp;b&lt;c` with no `&` escaped twice.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Every GCamera property of simple text, attribute or element, by its local name.
std::vector<std::pair<std::string, std::string>> CameraProperties(const ScannedPacket& scanned,
                                                                  std::string_view packet) {
  std::vector<std::pair<std::string, std::string>> properties;
  // Keeps each name once. FindProperty searches from the packet's start, so the value is that of
  // the first simple-text occurrence, whichever tag led here. An empty name finds nothing.
  auto add = [&](std::string_view local) {
    for (const auto& entry : properties) {
      if (entry.first == local) return;
    }
    if (const auto found = FindProperty(scanned, kCameraNs, local)) {
      properties.emplace_back(std::string(local), std::string(found->Value(packet)));
    }
  };
  for (const XmpTag& tag : scanned.tags) {
    if (tag.closing) continue;
    for (const XmpAttribute& attribute : tag.attributes) add(scanned.Local(attribute.name, kCameraNs));
    if (const auto local = scanned.Local(tag.name, kCameraNs); !local.empty()) add(local);
  }
  return properties;
}

}  // namespace

const ContainerItem* PhoneXmp::Item(std::string_view semantic) const {
  for (const ContainerItem& item : items) {
    if (item.semantic == semantic) return &item;
  }
  return nullptr;
}

PhoneXmp ReadPhoneXmp(std::string_view packet) {
  PhoneXmp xmp;
  const auto scanned = Scan(packet);
  if (!scanned) return xmp;
  xmp.camera = CameraProperties(*scanned, packet);
  for (const auto& [name, value] : xmp.camera) {
    if (name == "MotionPhoto") xmp.motion_photo = ToSize(value) == 1;
    if (name == "MicroVideo") xmp.micro_video = ToSize(value) == 1;
    if (name == "MicroVideoOffset") xmp.micro_video_offset = ToSize(value);
  }
  if (const auto version = FindProperty(*scanned, kGainMapNs, "Version")) {
    xmp.gain_map_version = std::string(version->Value(packet));
  }
  for (const ItemTags& tags : Items(*scanned)) {
    ContainerItem item;
    auto field = [&](const char* name) {
      return FindProperty(*scanned, tags.open, tags.close, kItemNs, name);
    };
    if (const auto found = field("Mime")) item.mime = std::string(found->Value(packet));
    if (const auto found = field("Semantic")) item.semantic = std::string(found->Value(packet));
    // has_length records that the property was there, even where its text is no number and length
    // is 0. PhoneXmpPacket writes the attribute back by this flag.
    if (const auto found = field("Length")) {
      item.length = ToSize(found->Value(packet));
      item.has_length = true;
    }
    if (const auto found = field("Padding")) {
      item.padding = ToSize(found->Value(packet));
      item.has_padding = true;
    }
    xmp.items.push_back(std::move(item));
  }
  return xmp;
}

// The four namespaces are declared whether used or not, so the prefixes below are bound in any
// case. Names in `camera` are written as they stand, values through Escaped.
std::string PhoneXmpPacket(const PhoneXmp& xmp) {
  std::string description = "<rdf:Description rdf:about=\"\"";
  description += "\n    xmlns:GCamera=\"" + std::string(kCameraNs) + "\"";
  description += "\n    xmlns:Container=\"" + std::string(kContainerNs) + "\"";
  description += "\n    xmlns:Item=\"" + std::string(kItemNs) + "\"";
  description += "\n    xmlns:hdrgm=\"" + std::string(kGainMapNs) + "\"";
  for (const auto& [name, value] : xmp.camera) {
    description += "\n    GCamera:" + name + "=\"" + Escaped(value) + "\"";
  }
  if (!xmp.gain_map_version.empty()) {
    description += "\n    hdrgm:Version=\"" + Escaped(xmp.gain_map_version) + "\"";
  }
  description += ">";
  if (!xmp.items.empty()) {
    description += "\n   <Container:Directory>\n    <rdf:Seq>";
    for (const ContainerItem& item : xmp.items) {
      description += "\n     <rdf:li rdf:parseType=\"Resource\">\n      <Container:Item";
      description += " Item:Mime=\"" + Escaped(item.mime) + "\"";
      description += " Item:Semantic=\"" + Escaped(item.semantic) + "\"";
      if (item.has_length) description += " Item:Length=\"" + std::to_string(item.length) + "\"";
      if (item.has_padding) description += " Item:Padding=\"" + std::to_string(item.padding) + "\"";
      description += "/>\n     </rdf:li>";
    }
    description += "\n    </rdf:Seq>\n   </Container:Directory>";
  }
  description += "\n  </rdf:Description>";
  // The three bytes in `begin` are U+FEFF in UTF-8, by which an XMP packet shows its encoding;
  // `end="w"` marks the packet as writable.
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF xmlns:rdf=\"" +
         std::string(kRdfNs) + "\">\n  " + description +
         "\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

bool SetContainerItemLength(std::string& packet, std::string_view semantic, std::size_t length) {
  const auto scanned = Scan(packet);
  const auto item = scanned ? ItemOf(*scanned, packet, semantic) : std::nullopt;
  if (!item) return false;
  const auto found = FindProperty(*scanned, item->open, item->close, kItemNs, "Length");
  if (!found) return false;
  // The new number may be longer or shorter (99 to 100 adds a byte), which leaves the offsets of
  // this scan stale from here on.
  packet.replace(found->value_begin, found->value_end - found->value_begin, std::to_string(length));
  return true;
}

bool RemoveContainerItem(std::string& packet, std::string_view semantic) {
  const auto scanned = Scan(packet);
  const auto item = scanned ? ItemOf(*scanned, packet, semantic) : std::nullopt;
  // An Item at index 0 has no tag before it, and item->open - 1 would wrap.
  if (!item || item->open == 0) return false;
  // The rdf:li that holds the Item and nothing else goes with it.
  const auto& tags = scanned->tags;
  const std::size_t li = item->open - 1;
  if (tags[li].closing || !scanned->Is(tags[li].name, kRdfNs, "li")) return false;
  const auto li_close = scanned->Closing(li);
  // Neighbouring end tags show that the li holds no second element. With li, Item, /Item and /li
  // at indexes 4 to 7, `li` is 4, item->close is 6 and li_close must be 7; otherwise the packet
  // stays as it was.
  if (!li_close || *li_close != item->close + 1) return false;
  // The white space before the li goes too, so no blank line stays behind; what follows the li
  // still indents the next tag.
  std::size_t from = tags[li].begin;
  while (from > 0 && IsSpace(packet[from - 1])) --from;
  packet.erase(from, tags[*li_close].end - from);
  return true;
}

bool SetCameraProperty(std::string& packet, std::string_view name, std::string_view value) {
  const auto scanned = Scan(packet);
  const auto found = scanned ? FindProperty(*scanned, kCameraNs, name) : std::nullopt;
  if (!found) return false;
  // `value` goes in as it stands, into an attribute or an element's text alike, so it must already
  // be escaped.
  packet.replace(found->value_begin, found->value_end - found->value_begin, value);
  return true;
}

bool RemoveGainMapVersion(std::string& packet) {
  const auto scanned = Scan(packet);
  const auto found = scanned ? FindProperty(*scanned, kGainMapNs, "Version") : std::nullopt;
  if (!found) return false;
  // For an attribute this range includes the space before it; the namespace declaration is left in
  // place.
  packet.erase(found->begin, found->end - found->begin);
  return true;
}

}  // namespace shrinkwell
