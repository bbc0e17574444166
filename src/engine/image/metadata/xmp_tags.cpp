#include "image/metadata/xmp_tags.h"

namespace shrinkwell {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool EndsName(char c) { return IsSpace(c) || c == '>' || c == '/' || c == '='; }

class TagReader {
 public:
  explicit TagReader(std::string_view text) : text_(text) {}

  // Reads the tag at pos_ (at '<'); false when it is not well formed.
  bool Read(XmpTag& tag) {
    tag.begin = pos_++;
    if (Peek() == '/') {
      tag.closing = true;
      ++pos_;
    }
    tag.name = Name();
    if (tag.name.empty()) return false;
    while (true) {
      const std::size_t before = pos_;
      SkipSpaces();
      if (Peek() == '>' || (Peek() == '/' && !tag.closing)) break;
      if (tag.closing || pos_ == before) return false;
      XmpAttribute attribute;
      attribute.begin = before;
      if (!Attribute(attribute)) return false;
      tag.attributes.push_back(attribute);
    }
    if (Peek() == '/') {
      tag.self_closing = true;
      ++pos_;
    }
    if (Peek() != '>') return false;
    tag.end = ++pos_;
    return true;
  }

  std::size_t pos_ = 0;

 private:
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void SkipSpaces() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }
  std::string_view Name() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !EndsName(text_[pos_]) && text_[pos_] != '<') ++pos_;
    return text_.substr(start, pos_ - start);
  }
  bool Attribute(XmpAttribute& attribute) {
    attribute.name = Name();
    SkipSpaces();
    if (attribute.name.empty() || Peek() != '=') return false;
    ++pos_;
    SkipSpaces();
    const char quote = Peek();
    if (quote != '"' && quote != '\'') return false;
    attribute.value_begin = ++pos_;
    const std::size_t close = text_.find(quote, pos_);
    if (close == std::string_view::npos) return false;
    const std::string_view value = text_.substr(pos_, close - pos_);
    if (value.find('<') != std::string_view::npos) return false;
    attribute.value = value;
    attribute.value_end = close;
    pos_ = attribute.end = close + 1;
    return true;
  }

  std::string_view text_;
};

}  // namespace

std::optional<std::vector<XmpTag>> ScanXmpTags(std::string_view packet) {
  std::vector<XmpTag> tags;
  std::vector<std::string_view> open;
  TagReader reader(packet);
  while ((reader.pos_ = packet.find('<', reader.pos_)) != std::string_view::npos) {
    const std::string_view rest = packet.substr(reader.pos_);
    if (rest.substr(0, 2) == "<?") {
      const std::size_t end = packet.find("?>", reader.pos_);
      if (end == std::string_view::npos) return std::nullopt;
      reader.pos_ = end + 2;
      continue;
    }
    if (rest.substr(0, 2) == "<!") return std::nullopt;  // comment, CDATA, DOCTYPE
    XmpTag tag;
    if (!reader.Read(tag)) return std::nullopt;
    if (tag.closing) {
      if (open.empty() || open.back() != tag.name) return std::nullopt;
      open.pop_back();
    } else if (!tag.self_closing) {
      open.push_back(tag.name);
    }
    tags.push_back(std::move(tag));
  }
  if (!open.empty()) return std::nullopt;
  return tags;
}

std::optional<std::size_t> ElementEnd(const std::vector<XmpTag>& tags, std::size_t open) {
  if (tags[open].self_closing) return tags[open].end;
  int depth = 0;
  for (std::size_t i = open; i < tags.size(); ++i) {
    if (tags[i].self_closing) continue;
    depth += tags[i].closing ? -1 : 1;
    if (depth == 0) return tags[i].end;
  }
  return std::nullopt;
}

std::optional<std::map<std::string_view, std::string_view>> XmpNamespaces(
    const std::vector<XmpTag>& tags) {
  std::map<std::string_view, std::string_view> bound;
  for (const XmpTag& tag : tags) {
    for (const XmpAttribute& attribute : tag.attributes) {
      if (attribute.name.substr(0, 6) != "xmlns:") continue;
      const auto [at, added] = bound.emplace(attribute.name.substr(6), attribute.value);
      if (!added && at->second != attribute.value) return std::nullopt;
    }
  }
  return bound;
}

}  // namespace shrinkwell
