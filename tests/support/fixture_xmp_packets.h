// XMP packets shaped like those photo managers, editors and phones write, and JPEGs carrying
// them as those programs do (one APP1 segment, or a main packet and Extended XMP segments),
// built from the formats' public descriptions rather than through our own writer.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace shrinkwell::testing {

struct XmpPacket {
  std::string main;
  std::string extension;  // for Extended XMP in a JPEG; empty: none
};

// digiKam: xmp:Rating given twice with differing values in one rdf:Description (which the
// XMP toolkit refuses), digiKam:TagsList, lr:hierarchicalSubject, xmpMM:History, xmp:Label,
// tiff:Orientation "6" as an attribute, the pixel sizes as elements, a GPS position and a
// city; with `history_bytes`, a digiKam:ImageHistory of that many bytes.
XmpPacket DigikamXmp(std::size_t history_bytes = 0);
// darktable: darktable:history, a sequence of edit steps written as attributes.
XmpPacket DarktableXmp();
// A Lightroom-style editor: crs: settings as attributes and a tone curve sequence.
XmpPacket LightroomXmp();
// Apple Photos: exif:, photoshop: and Iptc4xmpCore: properties, including a location.
XmpPacket AppleXmp();
// A Pixel portrait: GCamera, GDepth and GImage in the main packet, GDepth:Data and
// GImage:Data (`depth_bytes` and 30 KB of base64) in the extension, named by its MD5.
XmpPacket PixelPortraitXmp(std::size_t depth_bytes = 60000);

// A packet that binds the prefix digiKam (known to exiv2 for digiKam's namespace) to `uri`,
// with digiKam:ColorLabel `label` in it; a photo manager of its own might write this.
XmpPacket ColorLabelXmp(const std::string& uri, const std::string& label);

// digiKam's namespace, as digiKam binds its prefix.
inline constexpr char kDigikamNamespace[] = "http://www.digikam.org/ns/1.0/";

// `jpeg` with `xmp` inserted after SOI: the main packet in one APP1 segment, the extension
// in chunks of `chunk` bytes, in the order of `order` (indexes of the chunks; empty: in
// order). The GUID is the one the main packet names.
std::vector<std::uint8_t> JpegWithXmp(const std::vector<std::uint8_t>& jpeg, const XmpPacket& xmp,
                                      std::size_t chunk = 65000,
                                      const std::vector<int>& order = {});

// `photo` (a whole JPEG, PNG, WebP or TIFF file) with `packet` as its XMP, byte for byte,
// as written by exiv2 without parsing it.
std::vector<std::uint8_t> WithXmpPacket(const std::vector<std::uint8_t>& photo,
                                        const std::string& packet);

// Every XMP property exiftool (a reader we did not write) finds in a file, as
// "XMP-<group>:<Tag>" with its value as JSON text, structures whole (`exiftool -j -G1 -struct
// -XMP:all`). Throws when exiftool cannot be run: a test that needs it fails where it is
// missing.
std::map<std::string, std::string> ExiftoolXmpOf(const std::vector<std::uint8_t>& file);

// The MD5 of `bytes` in upper-case hex, as Extended XMP names its extension.
std::string Md5Hex(const std::string& bytes);

}  // namespace shrinkwell::testing
