// The JPEG XL container (ISO/IEC 18181-2): a sequence of ISO BMFF style boxes, size and
// type first, beginning with the 12-byte signature box "JXL ". A file without it is a bare
// codestream (FF 0A), which holds no boxes.
//
// libjxl 0.7 stores a transcoded JPEG's EXIF and XMP in Brotli-compressed 'brob' boxes,
// which Debian 12's exiftool (12.57) and exiv2 (0.27.6) do not read. UnpackMetadataBoxes
// writes them back as the plain 'Exif' and 'xml ' boxes the format also allows; the JPEG
// rebuilt from the file stays the same (the rebuild reads either form).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shrinkwell {

// The largest box content we decompress: a JPEG's EXIF and XMP each fit in 64 KiB segments,
// and libjxl stores nothing larger in a 'brob' box for us; a bomb stops here.
inline constexpr std::size_t kMaxUnpackedBoxBytes = 16u << 20;

struct JxlBox {
  std::string type;                     // four characters
  std::span<const std::uint8_t> content;  // after the header, to the box's end
};

// Whether `file` begins with the container's signature box.
bool IsJxlContainer(std::span<const std::uint8_t> file);

// Splits a container into its top-level boxes (views into `file`), the signature box first.
// False, with a reason, for a file that is not a container or whose box sizes do not tile it
// exactly (a size of 0, "to the end of the file", is allowed on the last box only).
bool SplitJxlBoxes(std::span<const std::uint8_t> file, std::vector<JxlBox>& boxes,
                   std::string& error);

// Appends one box with an explicit 32-bit size (a 64-bit one when the content needs it).
void AppendJxlBox(std::vector<std::uint8_t>& out, std::string_view type,
                  std::span<const std::uint8_t> content);

// Rewrites every 'brob' box whose inner type is 'Exif' or 'xml ' as that plain box, in
// place and in order; other boxes are copied as they are, every size written explicitly.
// False, with a reason and `file` unchanged, when the container or a Brotli stream is
// damaged or a box would decompress beyond kMaxUnpackedBoxBytes.
bool UnpackMetadataBoxes(std::vector<std::uint8_t>& file, std::string& error);

}  // namespace shrinkwell
