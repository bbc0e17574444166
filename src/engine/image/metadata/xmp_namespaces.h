// The XMP namespaces of the process, fixed at start-up. exiv2 and the XMP toolkit keep one
// registry of namespace prefixes for the whole process, and exiv2 adds to it (or rebinds a
// known prefix) whenever it decodes a packet declaring a namespace it does not know: one
// photo's declaration would change how every later photo's XMP is written. So the registry
// is filled once from exiv2's own table and the constants here, a packet that declares any
// other namespace is carried as its text (never as parsed properties, which name their
// namespace through the registry), and whatever decoding such a packet registered is taken
// back before the next photo reaches exiv2.
#pragma once

#include <string_view>

namespace shrinkwell {

// Registers the namespaces phones and photo managers write that exiv2 0.27 does not know,
// under their usual prefixes, and records the registry as it then stands. Called once, by
// EnsureExiv2Started, before any photo is read.
void FixXmpNamespaces();

// True when every namespace `packet` declares (xmlns:prefix="uri") is one of the registry's
// at start-up, whatever prefix the packet gives it. Read from the text alone.
bool DeclaresOnlyKnownNamespaces(std::string_view packet);

// Undoes what decoding `packet` did to the registry: the namespaces it declared that were
// not known at start-up are taken out again and the start-up binding of each prefix it
// declared is put back. Call inside CatchExiv2, after exiv2 has read the photo.
void ForgetNamespacesOf(std::string_view packet);

}  // namespace shrinkwell
