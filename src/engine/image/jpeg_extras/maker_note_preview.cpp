#include "image/jpeg_extras/maker_note_preview.h"

#include <string_view>

#include "image/byte_order.h"
#include "image/jpeg/jpeg_layout.h"
#include "image/jpeg/jpeg_markers.h"

namespace shrinkwell {
namespace {

constexpr std::string_view kExifHeader{"Exif\0\0", 6};
constexpr std::uint16_t kTagExifIfd = 0x8769, kTagMakerNote = 0x927C;
constexpr std::uint16_t kTagPreviewStart = 0x0088, kTagPreviewLength = 0x0089;
constexpr std::uint16_t kTypeLong = 4, kTypeUndefined = 7;
constexpr std::size_t kMaxFields = 1024;

struct Tiff {
  std::span<const std::uint8_t> bytes;
  bool big = false;
  bool Has(std::size_t at, std::size_t count) const {
    return at <= bytes.size() && count <= bytes.size() - at;
  }
  std::uint16_t U16(std::size_t at) const { return Tiff16(bytes.data() + at, big); }
  std::uint32_t U32(std::size_t at) const { return Tiff32(bytes.data() + at, big); }
};

struct Field {
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::uint32_t value = 0;  // the value of a single LONG, or the offset of what lies apart
};

// The field `tag` of the IFD at `ifd`, read whole; nullopt when absent or the IFD is cut.
std::optional<Field> FindField(const Tiff& tiff, std::size_t ifd, std::uint16_t tag) {
  if (!tiff.Has(ifd, 2)) return std::nullopt;
  const std::size_t fields = tiff.U16(ifd);
  if (fields > kMaxFields || !tiff.Has(ifd + 2, fields * 12)) return std::nullopt;
  for (std::size_t i = 0; i < fields; ++i) {
    const std::size_t at = ifd + 2 + i * 12;
    if (tiff.U16(at) != tag) continue;
    return Field{tiff.U16(at + 2), tiff.U32(at + 4), tiff.U32(at + 8)};
  }
  return std::nullopt;
}

std::optional<std::uint32_t> SingleLong(const Tiff& tiff, std::size_t ifd, std::uint16_t tag) {
  const auto field = FindField(tiff, ifd, tag);
  if (!field || field->type != kTypeLong || field->count != 1) return std::nullopt;
  return field->value;
}

}  // namespace

std::optional<FileRange> FindMakerNotePreview(std::span<const std::uint8_t> photo,
                                              std::size_t picture_end) {
  for (const JpegSegment& segment : JpegHeaderSegments(photo)) {
    if (segment.marker != jpeg_marker::kApp1 || !segment.payload.starts_with(kExifHeader)) {
      continue;
    }
    const std::size_t tiff_begin = segment.begin + 4 + kExifHeader.size();
    const auto* data = reinterpret_cast<const std::uint8_t*>(segment.payload.data());
    Tiff tiff{{data + kExifHeader.size(), segment.payload.size() - kExifHeader.size()}};
    if (!tiff.Has(0, 8)) return std::nullopt;
    tiff.big = tiff.bytes[0] == 'M';
    if (tiff.bytes[0] != tiff.bytes[1] || (!tiff.big && tiff.bytes[0] != 'I') ||
        tiff.U16(2) != 42) {
      return std::nullopt;
    }
    const auto exif_ifd = SingleLong(tiff, tiff.U32(4), kTagExifIfd);
    if (!exif_ifd) return std::nullopt;
    const auto note = FindField(tiff, *exif_ifd, kTagMakerNote);
    if (!note || note->type != kTypeUndefined || note->count < 2 || !tiff.Has(note->value, note->count))
      return std::nullopt;
    // A bare IFD: the maker note opens with its count of fields, which must fit in it.
    if (2 + std::size_t{tiff.U16(note->value)} * 12 > note->count) return std::nullopt;
    const auto start = SingleLong(tiff, note->value, kTagPreviewStart);
    const auto length = SingleLong(tiff, note->value, kTagPreviewLength);
    if (!start || !length || *length < 4) return std::nullopt;
    const std::size_t begin = tiff_begin + *start;
    if (begin < picture_end || begin > photo.size() || *length > photo.size() - begin)
      return std::nullopt;
    if (photo[begin + 1] != jpeg_marker::kSoi || photo[begin + 2] != 0xFF) return std::nullopt;
    return FileRange{begin, begin + *length};
  }
  return std::nullopt;
}

}  // namespace shrinkwell
