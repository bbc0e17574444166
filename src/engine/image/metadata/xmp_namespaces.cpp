#include "image/metadata/xmp_namespaces.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "image/metadata/exiv2_library.h"

namespace shrinkwell {
namespace {

struct Namespace {
  const char* prefix;
  const char* uri;
};

// Namespaces of the XMP that phones write around their pictures (Motion Photos, gain maps,
// depth maps) and photo editors write beside theirs, which exiv2 0.27's table lacks.
constexpr std::array<Namespace, 10> kOwnNamespaces = {{
    {"darktable", "http://darktable.sf.net/"},
    {"GCamera", "http://ns.google.com/photos/1.0/camera/"},
    {"Container", "http://ns.google.com/photos/1.0/container/"},
    {"Item", "http://ns.google.com/photos/1.0/container/item/"},
    {"GImage", "http://ns.google.com/photos/1.0/image/"},
    {"GDepth", "http://ns.google.com/photos/1.0/depthmap/"},
    {"GAudio", "http://ns.google.com/photos/1.0/audio/"},
    {"hdrgm", "http://ns.adobe.com/hdr-gain-map/1.0/"},
    {"MiCamera", "http://ns.xiaomi.com/photos/1.0/camera/"},
    {"OpCamera", "http://ns.oplus.com/photos/1.0/camera/"},
}};

// The registry as start-up left it: prefix → namespace, and the namespaces it holds.
struct StartUpRegistry {
  std::map<std::string, std::string> uri_of;
  std::map<std::string, std::string> prefix_of;
};

StartUpRegistry& Registry() {
  static StartUpRegistry registry;
  return registry;
}

void RegisterOwn() {
  for (const Namespace& own : kOwnNamespaces) Exiv2::XmpProperties::registerNs(own.uri, own.prefix);
}

// Every xmlns:prefix="uri" of the text, in order, as written (entities are not expected in
// namespace names).
std::vector<std::pair<std::string_view, std::string_view>> Declarations(std::string_view text) {
  std::vector<std::pair<std::string_view, std::string_view>> found;
  constexpr std::string_view kXmlns = "xmlns:";
  for (std::size_t at = text.find(kXmlns); at != std::string_view::npos;
       at = text.find(kXmlns, at)) {
    at += kXmlns.size();
    const std::size_t equals = text.find_first_of("= \t\r\n>", at);
    if (equals == std::string_view::npos) break;
    const std::string_view prefix = text.substr(at, equals - at);
    const std::size_t quote = text.find_first_of("\"'", equals);
    if (quote == std::string_view::npos) break;
    const std::size_t close = text.find(text[quote], quote + 1);
    if (close == std::string_view::npos) break;
    found.emplace_back(prefix, text.substr(quote + 1, close - quote - 1));
    at = close;
  }
  return found;
}

}  // namespace

void FixXmpNamespaces() {
  RegisterOwn();
  Exiv2::Dictionary known;
  Exiv2::XmpProperties::registeredNamespaces(known);
  // The packet's wrapper, which the toolkit reads itself, and ours, which the toolkit's
  // answer may not list yet.
  known.emplace("x", "adobe:ns:meta/");
  for (const Namespace& own : kOwnNamespaces) known.emplace(own.prefix, own.uri);
  StartUpRegistry& registry = Registry();
  for (const auto& [prefix, uri] : known) {
    registry.uri_of[prefix] = uri;
    registry.prefix_of[uri] = prefix;
  }
}

bool DeclaresOnlyKnownNamespaces(std::string_view packet) {
  const StartUpRegistry& registry = Registry();
  for (const auto& [prefix, uri] : Declarations(packet)) {
    if (registry.prefix_of.count(std::string(uri)) == 0) return false;
  }
  return true;
}

void ForgetNamespacesOf(std::string_view packet) {
  const StartUpRegistry& registry = Registry();
  bool changed = false;
  for (const auto& [prefix, uri] : Declarations(packet)) {
    if (registry.prefix_of.count(std::string(uri)) != 0) continue;
    Exiv2::XmpProperties::unregisterNs(std::string(uri));
    changed = true;
  }
  if (!changed) return;
  // A declaration may have rebound a known prefix to its own namespace, displacing ours or
  // hiding exiv2's: each is bound as it was again.
  RegisterOwn();
  for (const auto& [prefix, uri] : Declarations(packet)) {
    const auto known = registry.uri_of.find(std::string(prefix));
    if (known == registry.uri_of.end()) continue;
    if (Exiv2::XmpProperties::ns(known->first) != known->second) {
      Exiv2::XmpProperties::registerNs(known->second, known->first);
    }
  }
}

}  // namespace shrinkwell
