// XMP in a JPEG's APP1 segments, including Extended XMP: a packet too large for one segment
// (64 KiB) is split into a main packet, whose xmpNote:HasExtendedXMP names the rest by the
// MD5 digest of its bytes (32 hex digits, the GUID), and that rest, serialized without a
// packet wrapper, spread over further APP1 segments headed
// "http://ns.adobe.com/xmp/extension/\0", GUID, full length and offset (big-endian).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shrinkwell {

// The most bytes of a main packet one APP1 segment holds after its namespace header.
inline constexpr std::size_t kJpegXmpPacketRoom = 65504;

struct JpegXmp {
  std::string main;       // the first standard XMP segment's packet, as it stands
  std::string guid;       // what the main packet's xmpNote:HasExtendedXMP names; may be empty
  std::string extension;  // the extension's bytes, whole; empty when absent or damaged
};

// Reads the XMP segments before the image data. Extension segments of another GUID, or
// whose length or offset do not fit together, are ignored; an extension with any byte not
// given by its segments is ignored whole.
JpegXmp ReadJpegXmp(std::span<const std::uint8_t> jpeg);

// The GUID of an extension: the MD5 digest of its bytes in upper-case hex.
std::string ExtensionGuid(std::string_view extension);

// The GUID the packet's xmpNote:HasExtendedXMP names (attribute or element form); empty when
// none is named.
std::string NamedGuid(std::string_view packet);

// Inserts a main packet and, when `extension` is not empty, its extension segments under
// `guid`, after the JFIF and EXIF segments that open the file. False with a reason when the
// main packet does not fit into one segment or the file has no place for them.
bool InsertJpegXmp(std::vector<std::uint8_t>& jpeg, std::string_view main, std::string_view guid,
                   std::string_view extension, std::string& error);

}  // namespace shrinkwell
