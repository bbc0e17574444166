#include "image/jpeg_extras/mpf_index.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "image/byte_order.h"
#include "image/jpeg/jpeg_layout.h"
#include "image/jpeg/jpeg_markers.h"

namespace shrinkwell {
namespace {

constexpr std::string_view kMpfHeader{"MPF\0", 4};
constexpr std::uint16_t kTagVersion = 0xB000, kTagCount = 0xB001, kTagEntries = 0xB002;
constexpr std::size_t kEntryBytes = 16;
constexpr std::size_t kMaxPictures = 64;

class TiffBytes {
 public:
  TiffBytes(const std::uint8_t* data, std::size_t size, bool big) : d_(data), n_(size), big_(big) {}
  bool Has(std::size_t at, std::size_t count) const { return at <= n_ && count <= n_ - at; }
  std::uint16_t U16(std::size_t at) const { return Tiff16(d_ + at, big_); }
  std::uint32_t U32(std::size_t at) const { return Tiff32(d_ + at, big_); }

 private:
  const std::uint8_t* d_;
  std::size_t n_;
  bool big_;
};

// The bytes of one element of a TIFF type, as its order is turned (a rational's two halves
// each on their own); 0 for a type unknown.
std::size_t ElementBytes(std::uint16_t type) {
  // BYTE, ASCII, SHORT, LONG, RATIONAL (two LONGs), SBYTE, UNDEFINED, SSHORT, SLONG,
  // SRATIONAL (two SLONGs), FLOAT, DOUBLE.
  constexpr std::array<std::size_t, 13> kBytes = {0, 1, 1, 2, 4, 4, 1, 1, 2, 4, 4, 4, 8};
  return type < kBytes.size() ? kBytes[type] : 0;
}
std::size_t ValueBytes(std::uint16_t type, std::uint32_t count) {
  return (type == 5 || type == 10 ? 2 : 1) * ElementBytes(type) * std::size_t{count};
}

// The attribute IFD at `ifd`: its fields of a known type and small value, big-endian.
std::vector<MpfField> ReadAttributeFields(const TiffBytes& bytes, const std::uint8_t* tiff,
                                          std::size_t ifd, bool big) {
  std::vector<MpfField> read;
  if (ifd == 0 || !bytes.Has(ifd, 2)) return read;
  const std::size_t fields = bytes.U16(ifd);
  if (!bytes.Has(ifd + 2, fields * 12)) return read;
  for (std::size_t i = 0; i < fields && read.size() < kMaxMpfFields; ++i) {
    const std::size_t field = ifd + 2 + i * 12;
    MpfField out{bytes.U16(field), bytes.U16(field + 2), bytes.U32(field + 4), {}};
    const std::size_t unit = ElementBytes(out.type);
    const std::size_t size = ValueBytes(out.type, out.count);
    if (unit == 0 || size == 0 || size > kMaxMpfFieldBytes) continue;
    const std::size_t at = size <= 4 ? field + 8 : bytes.U32(field + 8);
    if (!bytes.Has(at, size)) continue;
    out.value.assign(tiff + at, tiff + at + size);
    if (!big) {
      for (std::size_t e = 0; e < size; e += unit) {
        std::reverse(out.value.begin() + e, out.value.begin() + e + unit);
      }
    }
    read.push_back(std::move(out));
  }
  std::sort(read.begin(), read.end(),
            [](const MpfField& a, const MpfField& b) { return a.tag < b.tag; });
  return read;
}

// The bytes an attribute IFD of `fields` takes, its values that do not fit a field after it.
std::size_t AttributeIfdBytes(const std::vector<MpfField>& fields) {
  if (fields.empty()) return 0;
  std::size_t size = 2 + fields.size() * 12 + 4;
  for (const MpfField& field : fields) {
    if (field.value.size() > 4) size += (field.value.size() + 1) & ~std::size_t{1};
  }
  return size;
}

void WriteAttributeIfd(std::uint8_t* tiff, std::size_t ifd, const std::vector<MpfField>& fields) {
  PutBe16(tiff + ifd, static_cast<std::uint16_t>(fields.size()));
  std::size_t data = ifd + 2 + fields.size() * 12 + 4;  // no next IFD: left 0
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const MpfField& field = fields[i];
    std::uint8_t* entry = tiff + ifd + 2 + i * 12;
    PutBe16(entry, field.tag), PutBe16(entry + 2, field.type), PutBe32(entry + 4, field.count);
    if (field.value.size() <= 4) {
      std::copy(field.value.begin(), field.value.end(), entry + 8);
    } else {
      PutBe32(entry + 8, static_cast<std::uint32_t>(data));
      std::copy(field.value.begin(), field.value.end(), tiff + data);
      data += (field.value.size() + 1) & ~std::size_t{1};
    }
  }
}

std::optional<JpegSegment> FindMpf(std::span<const std::uint8_t> jpeg) {
  for (const JpegSegment& segment : JpegHeaderSegments(jpeg)) {
    if (segment.marker == jpeg_marker::kApp2 && segment.payload.substr(0, 4) == kMpfHeader)
      return segment;
  }
  return std::nullopt;
}

}  // namespace

MpfIndex ReadMpfIndex(std::span<const std::uint8_t> jpeg) {
  const auto segment = FindMpf(jpeg);
  if (!segment) return {};
  const auto* payload = reinterpret_cast<const std::uint8_t*>(segment->payload.data());
  return ReadMpfSegment(std::span(payload, segment->payload.size()),
                        segment->begin + 4 + kMpfHeader.size(), jpeg.size());
}

MpfIndex ReadMpfSegment(std::span<const std::uint8_t> payload, std::size_t tiff_begin,
                        std::size_t file_size) {
  MpfIndex index;
  if (payload.size() < kMpfHeader.size() ||
      !std::equal(kMpfHeader.begin(), kMpfHeader.end(), payload.begin())) {
    return index;
  }
  index.present = true;
  const std::size_t tiff_size = payload.size() - kMpfHeader.size();
  const std::uint8_t* tiff = payload.data() + kMpfHeader.size();
  if (tiff_size < 8) return index;
  const bool big = tiff[0] == 'M' && tiff[1] == 'M';
  if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) return index;
  const TiffBytes bytes(tiff, tiff_size, big);
  if (bytes.U16(2) != 42) return index;
  const std::size_t ifd = bytes.U32(4);
  if (!bytes.Has(ifd, 2)) return index;
  const std::size_t fields = bytes.U16(ifd);
  if (!bytes.Has(ifd + 2, fields * 12)) return index;
  std::size_t count = 0, entries_at = 0, entries_bytes = 0;
  for (std::size_t i = 0; i < fields; ++i) {
    const std::size_t field = ifd + 2 + i * 12;
    const std::uint16_t tag = bytes.U16(field);
    if (tag == kTagCount) count = bytes.U32(field + 8);
    if (tag == kTagEntries) {
      entries_bytes = bytes.U32(field + 4);
      entries_at = entries_bytes <= 4 ? field + 8 : bytes.U32(field + 8);
    }
  }
  if (count == 0 || count > kMaxPictures || entries_bytes != count * kEntryBytes ||
      !bytes.Has(entries_at, entries_bytes)) {
    return index;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = entries_at + i * kEntryBytes;
    MpfPicture picture;
    picture.attribute = bytes.U32(entry);
    picture.size = bytes.U32(entry + 4);
    const std::size_t offset = bytes.U32(entry + 8);
    picture.begin = i == 0 ? 0 : tiff_begin + offset;
    if (i > 0 &&
        (offset == 0 || picture.begin > file_size || picture.size > file_size - picture.begin)) {
      return index;
    }
    index.pictures.push_back(picture);
  }
  if (bytes.Has(ifd + 2 + fields * 12, 4)) {
    index.primary_fields = ReadAttributeFields(bytes, tiff, bytes.U32(ifd + 2 + fields * 12), big);
  }
  index.valid = true;
  return index;
}

std::vector<std::uint8_t> MakeMpfSegment(const std::vector<std::uint32_t>& attributes,
                                         const std::vector<MpfField>& primary_fields) {
  // Big-endian TIFF: header, an IFD of three fields (version, count, entries), the first
  // picture's attribute IFD as its next IFD when there is one, the entries, then that IFD.
  const std::size_t count = attributes.size();
  const std::size_t ifd = 8, fields = 3;
  const std::size_t entries_at = ifd + 2 + fields * 12 + 4;
  const std::size_t attribute_ifd = entries_at + count * kEntryBytes;
  const std::size_t tiff_size = attribute_ifd + AttributeIfdBytes(primary_fields);
  const std::size_t length = 2 + kMpfHeader.size() + tiff_size;
  std::vector<std::uint8_t> segment(2 + length, 0);
  segment[0] = 0xFF, segment[1] = jpeg_marker::kApp2;
  PutBe16(&segment[2], static_cast<std::uint16_t>(length));
  std::copy(kMpfHeader.begin(), kMpfHeader.end(), segment.begin() + 4);
  const std::size_t tiff = 4 + kMpfHeader.size();
  std::uint8_t* t = segment.data() + tiff;
  t[0] = 'M', t[1] = 'M';
  PutBe16(t + 2, 42);
  PutBe32(t + 4, ifd);
  PutBe16(t + ifd, fields);
  std::uint8_t* field = t + ifd + 2;
  PutBe16(field, kTagVersion), PutBe16(field + 2, 7), PutBe32(field + 4, 4);
  field[8] = '0', field[9] = '1', field[10] = '0', field[11] = '0';
  field += 12;
  PutBe16(field, kTagCount), PutBe16(field + 2, 4), PutBe32(field + 4, 1);
  PutBe32(field + 8, static_cast<std::uint32_t>(count));
  field += 12;
  PutBe16(field, kTagEntries), PutBe16(field + 2, 7);
  PutBe32(field + 4, static_cast<std::uint32_t>(count * kEntryBytes));
  PutBe32(field + 8, static_cast<std::uint32_t>(entries_at));
  for (std::size_t i = 0; i < count; ++i) {
    PutBe32(t + entries_at + i * kEntryBytes, attributes[i]);
  }
  if (!primary_fields.empty()) {
    PutBe32(field + 12, static_cast<std::uint32_t>(attribute_ifd));
    WriteAttributeIfd(t, attribute_ifd, primary_fields);
  }
  return segment;
}

bool PatchMpfIndex(std::vector<std::uint8_t>& jpeg, const std::vector<std::size_t>& sizes_after) {
  const auto segment = FindMpf(jpeg);
  if (!segment) return false;
  const std::size_t tiff_begin = segment->begin + 4 + kMpfHeader.size();
  const std::size_t count = sizes_after.size() + 1;
  const std::size_t entries_at = 8 + 2 + 3 * 12 + 4;
  // The count MakeMpfSegment wrote, in its place: the second field's value.
  constexpr std::size_t kCountAt = 8 + 2 + 12 + 8;
  if (segment->payload.size() < kMpfHeader.size() + entries_at + count * kEntryBytes ||
      jpeg[tiff_begin] != 'M' || Be32(jpeg.data() + tiff_begin + kCountAt) != count) {
    return false;
  }
  std::uint8_t* entries = jpeg.data() + tiff_begin + entries_at;
  PutBe32(entries + 4, static_cast<std::uint32_t>(jpeg.size()));
  PutBe32(entries + 8, 0);
  std::size_t next = jpeg.size();
  for (std::size_t i = 1; i < count; ++i) {
    std::uint8_t* entry = entries + i * kEntryBytes;
    PutBe32(entry + 4, static_cast<std::uint32_t>(sizes_after[i - 1]));
    PutBe32(entry + 8, static_cast<std::uint32_t>(next - tiff_begin));
    next += sizes_after[i - 1];
  }
  return true;
}

}  // namespace shrinkwell
