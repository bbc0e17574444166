// The tags of an XMP packet's text, with where each tag and attribute lies, for edits made
// to the text itself (see xmp_text.h). Only the plain XML that XMP writers produce is read:
// a packet holding comments, CDATA sections or a document type is not scanned at all, since
// names inside them would be mistaken for properties.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace shrinkwell {

struct XmpAttribute {
  std::string_view name;
  std::string_view value;  // as written, entities not expanded
  std::size_t begin = 0;   // of the whitespace before the name
  std::size_t end = 0;     // after the closing quote
  std::size_t value_begin = 0, value_end = 0;
};

struct XmpTag {
  std::string_view name;
  std::size_t begin = 0;  // at '<'
  std::size_t end = 0;    // after '>'
  bool closing = false;   // </name>
  bool self_closing = false;
  std::vector<XmpAttribute> attributes;
};

// Every start, end and empty-element tag of `packet`, in order; processing instructions
// (the xpacket lines) are stepped over. Null when the text is not plain XML as above, or
// its tags do not nest. The views point into `packet`.
std::optional<std::vector<XmpTag>> ScanXmpTags(std::string_view packet);

// The end (after '>') of the element whose start tag is tags[open]: the tag itself when
// empty, else its matching end tag. Null when there is none.
std::optional<std::size_t> ElementEnd(const std::vector<XmpTag>& tags, std::size_t open);

// The namespace each prefix is bound to (xmlns:prefix="uri") anywhere in the packet. Null
// when one prefix is bound to two namespaces: a name could then not be read safely.
std::optional<std::map<std::string_view, std::string_view>> XmpNamespaces(
    const std::vector<XmpTag>& tags);

}  // namespace shrinkwell
