#include "image/metadata/jpeg_xmp.h"

#include <nettle/md5.h>

#include <algorithm>
#include <cctype>

#include "image/byte_order.h"
#include "image/jpeg/jpeg_layout.h"
#include "image/jpeg/jpeg_markers.h"

namespace shrinkwell {
namespace {

constexpr std::string_view kMainHeader{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kExtensionHeader{"http://ns.adobe.com/xmp/extension/\0", 35};
constexpr std::size_t kGuidSize = 32;
constexpr std::size_t kExtensionPrefix = kExtensionHeader.size() + kGuidSize + 8;
constexpr std::size_t kSegmentRoom = 65533;  // the length field counts itself
constexpr std::size_t kChunkRoom = kSegmentRoom - kExtensionPrefix;

bool IsGuid(std::string_view text) {
  return text.size() == kGuidSize && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) != 0;
         });
}

// The extension of `guid`, from its segments; empty unless every byte is given.
std::string Reassemble(const std::vector<JpegSegment>& segments, std::string_view guid,
                       std::size_t file_size) {
  std::string whole;
  std::vector<bool> given;
  std::size_t missing = 0;
  for (const JpegSegment& segment : segments) {
    const std::string_view payload = segment.payload;
    if (segment.marker != jpeg_marker::kApp1 || payload.size() <= kExtensionPrefix ||
        payload.substr(0, kExtensionHeader.size()) != kExtensionHeader ||
        payload.substr(kExtensionHeader.size(), kGuidSize) != guid) {
      continue;
    }
    const auto* fields =
        reinterpret_cast<const std::uint8_t*>(payload.data() + kExtensionHeader.size() + kGuidSize);
    const std::size_t full = Be32(fields);
    const std::size_t offset = Be32(fields + 4);
    const std::string_view chunk = payload.substr(kExtensionPrefix);
    if (full == 0 || full > file_size || (!whole.empty() && full != whole.size())) continue;
    if (offset > full || chunk.size() > full - offset) continue;
    if (whole.empty()) whole.assign(full, '\0'), given.assign(full, false), missing = full;
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      if (!given[offset + i]) given[offset + i] = true, --missing;
      whole[offset + i] = chunk[i];
    }
  }
  return missing == 0 ? whole : std::string();
}

void AppendSegment(std::vector<std::uint8_t>& out, std::string_view header, std::string_view prefix,
                   std::string_view body) {
  const std::size_t length = 2 + header.size() + prefix.size() + body.size();
  std::uint8_t marker[4] = {0xFF, jpeg_marker::kApp1};
  PutBe16(marker + 2, static_cast<std::uint16_t>(length));
  out.insert(out.end(), marker, marker + 4);
  for (std::string_view part : {header, prefix, body})
    out.insert(out.end(), part.begin(), part.end());
}

// A field of the extension segments' prefix.
std::string FourBytes(std::uint32_t value) {
  std::uint8_t bytes[4];
  PutBe32(bytes, value);
  return std::string(reinterpret_cast<const char*>(bytes), 4);
}

}  // namespace

std::string NamedGuid(std::string_view packet) {
  const std::size_t name = packet.find("HasExtendedXMP");
  if (name == std::string_view::npos) return {};
  const std::size_t open = packet.find_first_of("\"'>", name);
  if (open == std::string_view::npos) return {};
  const std::string_view guid = packet.substr(open + 1, kGuidSize);
  return IsGuid(guid) ? std::string(guid) : std::string();
}

JpegXmp ReadJpegXmp(std::span<const std::uint8_t> jpeg) {
  JpegXmp xmp;
  const std::vector<JpegSegment> segments = JpegHeaderSegments(jpeg);
  for (const JpegSegment& segment : segments) {
    if (segment.marker == jpeg_marker::kApp1 &&
        segment.payload.substr(0, kMainHeader.size()) == kMainHeader) {
      xmp.main = std::string(segment.payload.substr(kMainHeader.size()));
      break;
    }
  }
  xmp.guid = NamedGuid(xmp.main);
  if (!xmp.guid.empty()) xmp.extension = Reassemble(segments, xmp.guid, jpeg.size());
  return xmp;
}

std::string ExtensionGuid(std::string_view extension) {
  md5_ctx md5;
  md5_init(&md5);
  md5_update(&md5, extension.size(), reinterpret_cast<const std::uint8_t*>(extension.data()));
  std::uint8_t digest[MD5_DIGEST_SIZE];
  md5_digest(&md5, MD5_DIGEST_SIZE, digest);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (std::uint8_t byte : digest) hex += {kHex[byte >> 4], kHex[byte & 15]};
  return hex;
}

bool InsertJpegXmp(std::vector<std::uint8_t>& jpeg, std::string_view main, std::string_view guid,
                   std::string_view extension, std::string& error) {
  if (main.size() > kJpegXmpPacketRoom) {
    error = "the XMP packet is too large for a JPEG segment and cannot be split";
    return false;
  }
  if (!extension.empty() && (!IsGuid(guid) || extension.size() > 0xFFFFFFFFu)) {
    error = "the extended XMP has no usable identifier";
    return false;
  }
  const std::vector<JpegSegment> segments = JpegHeaderSegments(jpeg);
  if (!jpeg_marker::OpensJpeg(jpeg)) {
    error = "no place for XMP in the JPEG";
    return false;
  }
  std::size_t at = 2;
  for (const JpegSegment& segment : segments) {
    if (segment.marker != jpeg_marker::kApp0 && segment.marker != jpeg_marker::kApp1) break;
    at = segment.begin + 4 + segment.payload.size();
  }
  std::vector<std::uint8_t> xmp;
  AppendSegment(xmp, kMainHeader, {}, main);
  const std::string full = FourBytes(static_cast<std::uint32_t>(extension.size()));
  for (std::size_t offset = 0; offset < extension.size(); offset += kChunkRoom) {
    const std::string prefix =
        std::string(guid) + full + FourBytes(static_cast<std::uint32_t>(offset));
    AppendSegment(xmp, kExtensionHeader, prefix, extension.substr(offset, kChunkRoom));
  }
  jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(at), xmp.begin(), xmp.end());
  return true;
}

}  // namespace shrinkwell
