#include "image/metadata/xmp_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "image/metadata/xmp_tags.h"

namespace shrinkwell {
namespace {

constexpr std::string_view kTiff = "http://ns.adobe.com/tiff/1.0/";
constexpr std::string_view kExif = "http://ns.adobe.com/exif/1.0/";
constexpr std::string_view kXmpBasic = "http://ns.adobe.com/xap/1.0/";
constexpr std::string_view kPhotoshop = "http://ns.adobe.com/photoshop/1.0/";
constexpr std::string_view kIptcCore = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";
constexpr std::string_view kIptcExt = "http://iptc.org/std/Iptc4xmpExt/2008-02-29/";

struct PropertyName {
  std::string_view ns, local;
};

// Matched by exact namespace and case, so a City in some other namespace is not a location.
constexpr std::array<PropertyName, 7> kLocations = {{{kPhotoshop, "City"},
                                                     {kPhotoshop, "State"},
                                                     {kPhotoshop, "Country"},
                                                     {kIptcCore, "Location"},
                                                     {kIptcCore, "CountryCode"},
                                                     {kIptcExt, "LocationShown"},
                                                     {kIptcExt, "LocationCreated"}}};

// Left out whatever `strip_gps` says.
constexpr std::array<PropertyName, 2> kOtherImages = {
    {{kXmpBasic, "Thumbnails"}, {kPhotoshop, "ICCProfile"}}};

bool StartsWithGpsAnyCase(std::string_view name) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return name.size() >= 3 && lower(name[0]) == 'g' && lower(name[1]) == 'p' &&
         lower(name[2]) == 's';
}

template <std::size_t N>
bool IsOneOf(const std::array<PropertyName, N>& names, PropertyName name) {
  return std::any_of(names.begin(), names.end(),
                     [&](PropertyName n) { return n.ns == name.ns && n.local == name.local; });
}

// The GPS prefix counts in any namespace, even an unknown one; the table needs the namespace as
// well.
bool IsLocation(PropertyName name) {
  return StartsWithGpsAnyCase(name.local) || IsOneOf(kLocations, name);
}

// The namespace bound to each prefix. A prefix bound to two namespaces in one packet makes
// names ambiguous to a reader that does not follow the scopes: no edit is then safe.
struct Edit {
  // Byte offsets into the unedited packet, `end` exclusive; an empty `text` removes the range.
  std::size_t begin, end;
  std::string text;
};

struct Resolver {
  std::map<std::string_view, std::string_view> namespaces;
  PropertyName operator()(std::string_view qualified) const {
    const std::size_t colon = qualified.find(':');
    if (colon == std::string_view::npos) return {};
    const std::string_view prefix = qualified.substr(0, colon);
    const auto at = namespaces.find(prefix);
    // Readers that key properties by prefix (exiv2 among them) take tiff: and exif: for their
    // usual namespaces whatever URI a packet binds them to: fitted under that reading too.
    if (prefix == "tiff") return {kTiff, qualified.substr(colon + 1)};
    if (prefix == "exif") return {kExif, qualified.substr(colon + 1)};
    return {at == namespaces.end() ? std::string_view() : at->second, qualified.substr(colon + 1)};
  }
};

// The new value of a property the output changes, if `name` is one.
std::optional<std::string> NewValue(PropertyName name, const XmpTextTarget& target) {
  const std::string width = std::to_string(target.width);
  const std::string height = std::to_string(target.height);
  if (name.ns == kTiff) {
    if (name.local == "Orientation") return "1";
    if (name.local == "ImageWidth") return width;
    if (name.local == "ImageLength") return height;
  } else if (name.ns == kExif) {
    if (name.local == "PixelXDimension") return width;
    if (name.local == "PixelYDimension") return height;
    if (name.local == "ColorSpace") return "1";
  }
  return std::nullopt;
}

// The edits the packet needs. `kept` collects what must change and cannot; `stuck` whether
// a location that must go cannot.
std::vector<Edit> PlanEdits(const std::vector<XmpTag>& tags, const Resolver& resolve,
                            const XmpTextTarget& target, std::string& kept, bool& stuck) {
  std::vector<Edit> edits;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const XmpTag& tag = tags[i];
    if (tag.closing) continue;
    for (const XmpAttribute& attribute : tag.attributes) {
      const PropertyName name = resolve(attribute.name);
      if (const auto value = NewValue(name, target)) {
        // Only the value is replaced, and a property written twice gets an edit at each place.
        edits.push_back({attribute.value_begin, attribute.value_end, *value});
      } else if ((target.strip_gps && IsLocation(name)) || IsOneOf(kOtherImages, name)) {
        edits.push_back({attribute.begin, attribute.end, {}});
      }
    }
    const PropertyName name = resolve(tag.name);
    if (const auto value = NewValue(name, target)) {
      // The very next tag must close this one. In <tiff:Orientation>6</tiff:Orientation> the edit
      // then covers just the "6"; a self-closing element or one with a child element goes to
      // `kept` instead.
      const bool text_only = !tag.self_closing && i + 1 < tags.size() && tags[i + 1].closing &&
                             tags[i + 1].name == tag.name;
      if (text_only) {
        edits.push_back({tag.end, tags[i + 1].begin, *value});
      } else {
        kept += (kept.empty() ? "" : ", ") + std::string(tag.name);
      }
    } else if ((target.strip_gps && IsLocation(name)) || IsOneOf(kOtherImages, name)) {
      const std::optional<std::size_t> end = ElementEnd(tags, i);
      if (end) {
        // The tags inside the element are still visited and may add edits of their own; Apply
        // drops those that fall in this range.
        edits.push_back({tag.begin, *end, {}});
      } else if (IsLocation(name)) {
        stuck = true;
      }
    }
  }
  return edits;
}

// Applies the edits, last first; an edit inside a range already left out is dropped, and
// edits that overlap otherwise answer false.
bool Apply(std::vector<Edit> edits, std::string& packet) {
  // Of two edits starting together the longer comes first, so an enclosing range is met before
  // what it encloses.
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
  });
  std::vector<Edit> outer;
  for (Edit& edit : edits) {
    // `outer` stays sorted and free of overlaps, so comparing with its last entry is enough. After
    // a removal of [10, 90), an edit at [20, 25) is dropped, while one at [80, 95) fails the whole
    // set before the packet is touched.
    if (!outer.empty() && edit.begin < outer.back().end) {
      if (edit.end <= outer.back().end && outer.back().text.empty()) continue;
      return false;
    }
    outer.push_back(std::move(edit));
  }
  // Working from the back keeps the offsets of the edits still to come valid when a replacement
  // differs in length, such as "4000" becoming "800".
  for (auto it = outer.rbegin(); it != outer.rend(); ++it) {
    packet.replace(it->begin, it->end - it->begin, it->text);
  }
  return true;
}

// Whether any name in the packet is a location, as far as the text can be read; a packet
// that cannot be read is taken to hold one when it shows the letters of one anywhere.
bool MayHoldLocation(const std::string& packet) {
  const std::optional<std::vector<XmpTag>> tags = ScanXmpTags(packet);
  const auto namespaces = tags ? XmpNamespaces(*tags) : std::nullopt;
  // Errs towards finding a location: plain substrings count, so "estate" matches "state".
  if (!namespaces) {
    std::string lower(packet);
    // The parameter is unsigned because std::tolower is undefined for negative values, which bytes
    // of UTF-8 text can be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::string_view word : {"gps", "city", "state", "country", "location"}) {
      if (lower.find(word) != std::string::npos) return true;
    }
    return false;
  }
  const Resolver resolve{*namespaces};
  for (const XmpTag& tag : *tags) {
    if (IsLocation(resolve(tag.name))) return true;
    for (const XmpAttribute& attribute : tag.attributes) {
      if (IsLocation(resolve(attribute.name))) return true;
    }
  }
  return false;
}

}  // namespace

XmpTextFit FitXmpText(std::string& packet, const XmpTextTarget& target, std::string& note) {
  note.clear();
  const std::optional<std::vector<XmpTag>> tags = ScanXmpTags(packet);
  const auto namespaces = tags ? XmpNamespaces(*tags) : std::nullopt;
  bool stuck = false;
  std::string kept;
  // Edits go to a copy, so a refusal leaves the caller's packet as it was.
  std::string edited = packet;
  if (namespaces) {
    const std::vector<Edit> edits = PlanEdits(*tags, Resolver{*namespaces}, target, kept, stuck);
    // Edits are applied all or none; on a conflict the note speaks of the properties as a whole,
    // replacing names gathered so far.
    if (!Apply(edits, edited)) edited = packet, kept = "its properties";
  } else {
    kept = "its properties (the text could not be read for editing)";
  }
  // Judges the resulting text, not the list of edits, so it also covers a packet that could not be
  // read or whose edits conflicted.
  if (target.strip_gps && (stuck || MayHoldLocation(edited))) {
    note = "the XMP holds a location that cannot be taken out of it";
    return XmpTextFit::kRefused;
  }
  packet = std::move(edited);
  // The packet still counts as fitted here; the note alone tells the caller what kept its old
  // value.
  if (!kept.empty()) note = "XMP carried as it stood, not made true of the output: " + kept;
  return XmpTextFit::kFitted;
}

}  // namespace shrinkwell
