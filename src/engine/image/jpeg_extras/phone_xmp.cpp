#include "image/jpeg_extras/phone_xmp.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace shrinkwell {
namespace {

constexpr std::string_view kCameraNs = "http://ns.google.com/photos/1.0/camera/";
constexpr std::string_view kContainerNs = "http://ns.google.com/photos/1.0/container/";
constexpr std::string_view kItemNs = "http://ns.google.com/photos/1.0/container/item/";
constexpr std::string_view kGainMapNs = "http://ns.adobe.com/hdr-gain-map/1.0/";
constexpr std::string_view kRdfNs = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr auto npos = std::string_view::npos;

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.';
}
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The prefix the packet binds to `uri` (xmlns:P="uri"); empty when it binds none.
std::string PrefixOf(std::string_view packet, std::string_view uri) {
  for (const char quote : {'"', '\''}) {
    const std::string needle = quote + std::string(uri) + quote;
    for (std::size_t at = packet.find(needle); at != npos; at = packet.find(needle, at + 1)) {
      std::size_t e = at;
      while (e > 0 && IsSpace(packet[e - 1])) --e;
      if (e == 0 || packet[e - 1] != '=') continue;
      std::size_t name_end = e - 1;
      while (name_end > 0 && IsSpace(packet[name_end - 1])) --name_end;
      std::size_t name_begin = name_end;
      while (name_begin > 0 && (IsNameChar(packet[name_begin - 1]) || packet[name_begin - 1] == ':'))
        --name_begin;
      const std::string_view name = packet.substr(name_begin, name_end - name_begin);
      if (name.starts_with("xmlns:") && name.size() > 6) return std::string(name.substr(6));
    }
  }
  return {};
}

// Where a property stands in the text: all of it (an attribute with the space before it,
// or a whole element) and its value.
struct Found {
  std::size_t begin = 0, end = 0;
  std::size_t value_begin = 0, value_end = 0;
  std::string_view Value(std::string_view text) const {
    return text.substr(value_begin, value_end - value_begin);
  }
};

// The property `qname` (prefix:name) within [from, to) of `text`.
std::optional<Found> FindProperty(std::string_view text, std::size_t from, std::size_t to,
                                  std::string_view qname) {
  const std::string_view region = text.substr(0, to);
  for (std::size_t at = region.find(qname, from); at != npos; at = region.find(qname, at + 1)) {
    const std::size_t after = at + qname.size();
    if (at > 0 && IsSpace(region[at - 1])) {  // an attribute
      std::size_t eq = after;
      while (eq < region.size() && IsSpace(region[eq])) ++eq;
      if (eq >= region.size() || region[eq] != '=') continue;
      std::size_t q = eq + 1;
      while (q < region.size() && IsSpace(region[q])) ++q;
      if (q >= region.size() || (region[q] != '"' && region[q] != '\'')) continue;
      const std::size_t close = region.find(region[q], q + 1);
      if (close == npos) return std::nullopt;
      std::size_t begin = at;
      while (begin > from && IsSpace(region[begin - 1])) --begin;
      return Found{begin, close + 1, q + 1, close};
    }
    if (at > 0 && region[at - 1] == '<' && after < region.size() && region[after] == '>') {
      const std::string end_tag = "</" + std::string(qname) + ">";
      const std::size_t close = region.find(end_tag, after + 1);
      if (close == npos) return std::nullopt;
      const std::string_view value = region.substr(after + 1, close - after - 1);
      if (value.find('<') != npos) continue;  // not simple text
      return Found{at - 1, close + end_tag.size(), after + 1, close};
    }
  }
  return std::nullopt;
}

std::optional<Found> FindProperty(std::string_view text, std::string_view prefix,
                                  std::string_view name) {
  if (prefix.empty()) return std::nullopt;
  return FindProperty(text, 0, text.size(), std::string(prefix) + ":" + std::string(name));
}

std::size_t ToSize(std::string_view text) {
  std::size_t value = 0;
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

struct ItemSpan {
  std::size_t begin = 0, end = 0;
};

// Every Container:Item element of the packet, in order.
std::vector<ItemSpan> ItemSpans(std::string_view packet, const std::string& container) {
  std::vector<ItemSpan> spans;
  if (container.empty()) return spans;
  const std::string open = "<" + container + ":Item";
  const std::string close = "</" + container + ":Item>";
  for (std::size_t at = packet.find(open); at != npos; at = packet.find(open, at + 1)) {
    const std::size_t after = at + open.size();
    if (after >= packet.size() || IsNameChar(packet[after]) || packet[after] == ':') continue;
    const std::size_t tag_end = packet.find('>', after);
    if (tag_end == npos) break;
    if (packet[tag_end - 1] == '/') {
      spans.push_back({at, tag_end + 1});
      continue;
    }
    const std::size_t end = packet.find(close, tag_end);
    if (end == npos) break;
    spans.push_back({at, end + close.size()});
  }
  return spans;
}

std::optional<ItemSpan> ItemOf(std::string_view packet, std::string_view semantic) {
  const std::string container = PrefixOf(packet, kContainerNs);
  const std::string item = PrefixOf(packet, kItemNs);
  if (item.empty()) return std::nullopt;
  for (const ItemSpan& span : ItemSpans(packet, container)) {
    const auto found = FindProperty(packet, span.begin, span.end, item + ":Semantic");
    if (found && found->Value(packet) == semantic) return span;
  }
  return std::nullopt;
}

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

// Every GCamera property of simple text, attribute or element.
std::vector<std::pair<std::string, std::string>> CameraProperties(std::string_view packet,
                                                                  const std::string& prefix) {
  std::vector<std::pair<std::string, std::string>> properties;
  if (prefix.empty()) return properties;
  const std::string needle = prefix + ":";
  for (std::size_t at = packet.find(needle); at != npos; at = packet.find(needle, at + 1)) {
    if (at > 0 && IsNameChar(packet[at - 1])) continue;
    std::size_t name_end = at + needle.size();
    while (name_end < packet.size() && IsNameChar(packet[name_end])) ++name_end;
    const std::string name(packet.substr(at + needle.size(), name_end - at - needle.size()));
    if (name.empty()) continue;
    bool known = false;
    for (const auto& entry : properties) known = known || entry.first == name;
    if (known) continue;
    if (const auto found = FindProperty(packet, prefix, name)) {
      properties.emplace_back(name, std::string(found->Value(packet)));
    }
  }
  return properties;
}

bool Replace(std::string& packet, const Found& found, std::string_view value) {
  packet.replace(found.value_begin, found.value_end - found.value_begin, value);
  return true;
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
  const std::string camera = PrefixOf(packet, kCameraNs);
  xmp.camera = CameraProperties(packet, camera);
  for (const auto& [name, value] : xmp.camera) {
    if (name == "MotionPhoto") xmp.motion_photo = ToSize(value) == 1;
    if (name == "MicroVideo") xmp.micro_video = ToSize(value) == 1;
    if (name == "MicroVideoOffset") xmp.micro_video_offset = ToSize(value);
  }
  if (const auto version = FindProperty(packet, PrefixOf(packet, kGainMapNs), "Version")) {
    xmp.gain_map_version = std::string(version->Value(packet));
  }
  const std::string container = PrefixOf(packet, kContainerNs);
  const std::string item_prefix = PrefixOf(packet, kItemNs);
  if (item_prefix.empty()) return xmp;
  for (const ItemSpan& span : ItemSpans(packet, container)) {
    ContainerItem item;
    auto field = [&](const char* name) {
      return FindProperty(packet, span.begin, span.end, item_prefix + ":" + name);
    };
    if (const auto found = field("Mime")) item.mime = std::string(found->Value(packet));
    if (const auto found = field("Semantic")) item.semantic = std::string(found->Value(packet));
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
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF xmlns:rdf=\"" +
         std::string(kRdfNs) + "\">\n  " + description +
         "\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

bool SetContainerItemLength(std::string& packet, std::string_view semantic, std::size_t length) {
  const auto span = ItemOf(packet, semantic);
  if (!span) return false;
  const std::string qname = PrefixOf(packet, kItemNs) + ":Length";
  const auto found = FindProperty(packet, span->begin, span->end, qname);
  return found && Replace(packet, *found, std::to_string(length));
}

bool RemoveContainerItem(std::string& packet, std::string_view semantic) {
  const auto span = ItemOf(packet, semantic);
  if (!span) return false;
  const std::string rdf = PrefixOf(packet, kRdfNs);
  if (rdf.empty()) return false;
  const std::string open = "<" + rdf + ":li", close = "</" + rdf + ":li>";
  const std::size_t begin = packet.rfind(open, span->begin);
  const std::size_t end = packet.find(close, span->end);
  if (begin == npos || end == npos) return false;
  // Nothing but white space may stand between the list item and the Item it holds.
  const std::size_t open_end = packet.find('>', begin);
  for (std::size_t at = open_end + 1; at < span->begin; ++at) {
    if (!IsSpace(packet[at])) return false;
  }
  for (std::size_t at = span->end; at < end; ++at) {
    if (!IsSpace(packet[at])) return false;
  }
  std::size_t from = begin;
  while (from > 0 && IsSpace(packet[from - 1])) --from;
  packet.erase(from, end + close.size() - from);
  return true;
}

bool SetCameraProperty(std::string& packet, std::string_view name, std::string_view value) {
  const auto found = FindProperty(packet, PrefixOf(packet, kCameraNs), name);
  return found && Replace(packet, *found, value);
}

bool RemoveGainMapVersion(std::string& packet) {
  const auto found = FindProperty(packet, PrefixOf(packet, kGainMapNs), "Version");
  if (!found) return false;
  packet.erase(found->begin, found->end - found->begin);
  return true;
}

}  // namespace shrinkwell
