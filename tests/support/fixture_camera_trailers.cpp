#include "fixture_camera_trailers.h"

#include <vector>

namespace shrinkwell::testing {
namespace {

void Put(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void Append(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
void Append(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// An IFD's entries, each a tag, a type, a count and its value bytes (inline when at most
// four, else placed after the IFD); entries in tag order.
struct IfdEntry {
  std::uint16_t tag, type;
  std::uint32_t count;
  Bytes value;
};

Bytes Be(std::uint32_t value, int bytes) {
  Bytes out;
  Put(out, value, bytes);
  return out;
}

// The IFD at `at` (from the TIFF header), then the values that do not fit in its entries.
Bytes Ifd(std::uint32_t at, const std::vector<IfdEntry>& entries) {
  Bytes out, apart;
  Put(out, static_cast<std::uint32_t>(entries.size()), 2);
  const std::uint32_t apart_at = at + 2 + static_cast<std::uint32_t>(entries.size()) * 12 + 4;
  for (const IfdEntry& e : entries) {
    Put(out, e.tag, 2), Put(out, e.type, 2), Put(out, e.count, 4);
    if (e.value.size() <= 4) {
      Bytes inline_value = e.value;
      inline_value.resize(4, 0);
      Append(out, inline_value);
    } else {
      Put(out, apart_at + static_cast<std::uint32_t>(apart.size()), 4);
      Append(apart, e.value);
      if (apart.size() % 2 != 0) apart.push_back(0);
    }
  }
  Put(out, 0, 4);
  Append(out, apart);
  return out;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end() + 1); }

// The EXIF's TIFF block, its maker note's preview placed `preview_start` from the TIFF
// header: what a DiMAGE writes, cut to the fields EXIF requires and the maker note's own.
Bytes MinoltaTiff(std::uint32_t preview_start, std::uint32_t preview_length) {
  constexpr std::uint16_t kAscii = 2, kShort = 3, kLong = 4, kRational = 5,
                          kUndefined = 7;
  const Bytes resolution = [] { Bytes r = Be(72, 4); Append(r, Be(1, 4)); return r; }();
  auto ifd0 = [&](std::uint32_t exif_at) {
    return Ifd(8, {{0x010F, kAscii, 15, Text(kMinoltaMake)},
                   {0x0110, kAscii, 10, Text("DiMAGE Z5")},
                   {0x011A, kRational, 1, resolution},
                   {0x011B, kRational, 1, resolution},
                   {0x0128, kShort, 1, Be(2, 2)},
                   {0x0213, kShort, 1, Be(2, 2)},
                   {0x8769, kLong, 1, Be(exif_at, 4)}});
  };
  const std::uint32_t exif_at = 8 + static_cast<std::uint32_t>(ifd0(0).size());
  auto note = [&](std::uint32_t at) {
    return Ifd(at, {{0x0000, kUndefined, 4, Bytes{'M', 'L', 'T', '0'}},
                    {0x0088, kLong, 1, Be(preview_start, 4)},
                    {0x0089, kLong, 1, Be(preview_length, 4)}});
  };
  auto exif = [&](std::uint32_t note_at) {
    const Bytes maker_note = note(note_at);
    return Ifd(exif_at, {{0x9000, kUndefined, 4, Bytes{'0', '2', '2', '0'}},
                         {0x9101, kUndefined, 4, Bytes{1, 2, 3, 0}},
                         {0x927C, kUndefined, static_cast<std::uint32_t>(maker_note.size()),
                          Be(note_at, 4)},
                         {0xA000, kUndefined, 4, Bytes{'0', '1', '0', '0'}},
                         {0xA001, kShort, 1, Be(1, 2)},
                         {0xA002, kLong, 1, Be(2400, 4)},
                         {0xA003, kLong, 1, Be(1800, 4)}});
  };
  const std::uint32_t note_at = exif_at + static_cast<std::uint32_t>(exif(0).size());
  Bytes tiff = {'M', 'M', 0, 42};
  Put(tiff, 8, 4);
  Append(tiff, ifd0(exif_at));
  Append(tiff, exif(note_at));
  Append(tiff, note(note_at));
  return tiff;
}

}  // namespace

Bytes MinoltaPreviewPhoto(const Bytes& jpeg, const Bytes& preview) {
  constexpr std::size_t kTiffBegin = 2 + 4 + 6;  // SOI, the APP1's marker and length, "Exif"
  const std::size_t app1_size = 4 + 6 + MinoltaTiff(0, 0).size();
  const std::size_t preview_at = jpeg.size() + app1_size + 563;
  const Bytes tiff = MinoltaTiff(static_cast<std::uint32_t>(preview_at - kTiffBegin),
                                 static_cast<std::uint32_t>(preview.size()));
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  out.push_back(0xFF), out.push_back(0xE1);
  Put(out, static_cast<std::uint32_t>(2 + 6 + tiff.size()), 2);
  Append(out, std::string("Exif\0\0", 6));
  Append(out, tiff);
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  out.resize(out.size() + 560, 0x00);
  Append(out, Bytes{'L', 'N', 0xB8});
  Bytes marked = preview;
  marked[0] = 0x02;
  Append(out, marked);
  return out;
}

Bytes FotoStationPhoto(const Bytes& jpeg, const Bytes& thumbnail, const Bytes& preview,
                       const std::string& iim) {
  Bytes out = jpeg;
  auto record = [&out](std::uint16_t type, const Bytes& data) {
    Append(out, data);
    Put(out, type, 2);
    Put(out, static_cast<std::uint32_t>(data.size() + 10), 4);
    Put(out, 0xA1B2C3D4, 4);
  };
  record(3, thumbnail);
  record(4, preview);
  record(1, Bytes(iim.begin(), iim.end()));
  // SoftEdit, int32s: original sides, colour planes, resolution * 1000, rotation (degrees
  // CCW * 100), the validity check, crop left, top, right, bottom (per 100000), 0, crop
  // rotation.
  Bytes soft;
  for (const std::uint32_t value :
       {1200u, 900u, 3u, 72000u, 9000u, 0x11222211u, 1000u, 2000u, 99000u, 98000u, 0u, 0u}) {
    Put(soft, value, 4);
  }
  record(2, soft);
  return out;
}

std::string FormBoundaryLine() { return "\r\n------WebKitFormBoundary7MA4YWxkTrZu0gW--\r\n"; }

}  // namespace shrinkwell::testing
