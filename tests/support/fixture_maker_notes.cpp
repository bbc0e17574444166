#include "fixture_maker_notes.h"

#include <cstring>
#include <string>

namespace shrinkwell::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Entry {
  std::uint16_t tag, type;
  std::uint32_t count;
  Bytes value;  // as stored: up to 4 bytes in the entry, more kept after the directory
};

void Put16(Bytes& out, std::uint32_t v, bool big) {
  if (big) {
    out.insert(out.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
  } else {
    out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  }
}

void Put32(Bytes& out, std::uint32_t v, bool big) {
  Put16(out, big ? v >> 16 : v & 0xFFFF, big);
  Put16(out, big ? v & 0xFFFF : v >> 16, big);
}

Bytes U16(std::uint32_t v, bool big) {
  Bytes b;
  Put16(b, v, big);
  return b;
}

Bytes U32(std::uint32_t v, bool big) {
  Bytes b;
  Put32(b, v, big);
  return b;
}

Bytes Text(const std::string& text, std::size_t size) {
  Bytes b(text.begin(), text.end());
  b.resize(size, 0);
  return b;
}

// A directory placed at `at` (from the TIFF header), its longer values after it, their
// offsets counted from `base`.
Bytes Directory(const std::vector<Entry>& entries, std::uint32_t at, std::int64_t base, bool big,
                std::uint32_t next = 0) {
  Bytes head, data;
  Put16(head, static_cast<std::uint32_t>(entries.size()), big);
  const std::uint32_t values_at = at + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
  for (const Entry& e : entries) {
    Put16(head, e.tag, big);
    Put16(head, e.type, big);
    Put32(head, e.count, big);
    if (e.value.size() <= 4) {
      Bytes inline_value = e.value;
      inline_value.resize(4, 0);
      head.insert(head.end(), inline_value.begin(), inline_value.end());
    } else {
      Put32(head, static_cast<std::uint32_t>(values_at + data.size() - base), big);
      data.insert(data.end(), e.value.begin(), e.value.end());
      if (data.size() % 2 != 0) data.push_back(0);
    }
  }
  Put32(head, next, big);
  head.insert(head.end(), data.begin(), data.end());
  return head;
}

Bytes Signed(std::int32_t a, std::int32_t b, bool big) {
  Bytes out = U32(static_cast<std::uint32_t>(a), big);
  const Bytes second = U32(static_cast<std::uint32_t>(b), big);
  out.insert(out.end(), second.begin(), second.end());
  return out;
}

// The note placed at `at`, its offsets counted from `base` (from the TIFF header).
Bytes Note(const MakerNoteFixture& f, std::uint32_t at, std::int64_t base) {
  const bool big = f.big_endian;
  switch (f.layout) {
    case MakerNoteLayout::kMinolta:
      return Directory({{0x0000, 7, 4, Text("MLT0", 4)},
                        {0x0100, 4, 1, U32(1, big)},
                        {0x0104, 10, 1, Signed(46, 100, big)}},
                       at, base, big);
    case MakerNoteLayout::kCasio2: {
      Bytes note = {'Q', 'V', 'C', 0, 0, 0};
      const Bytes dir = Directory(
          {{0x3000, 3, 1, U16(2, true)}, {0x3006, 7, 10, Text("Berlin", 10)}}, at + 6, base, true);
      note.insert(note.end(), dir.begin(), dir.end());
      return note;
    }
    case MakerNoteLayout::kPentax: {
      Bytes note = {'A', 'O', 'C', 0, std::uint8_t(big ? 'M' : 'I'), std::uint8_t(big ? 'M' : 'I')};
      const Bytes dir = Directory({{0x0000, 1, 4, {4, 0, 0, 0}},
                                   {0x0008, 3, 1, U16(2, big)},
                                   {0x0229, 2, 12, Text("4123456789", 12)}},
                                  at + 6, base, big);
      note.insert(note.end(), dir.begin(), dir.end());
      return note;
    }
    case MakerNoteLayout::kKodak: {
      const std::uint32_t sub_at = at + 2 + 12 * 2 + 4 + 12;
      Bytes note = Directory({{0x0001, 2, 12, Text("KodakModel1", 12)},
                              {0xFC00, 4, 1, U32(static_cast<std::uint32_t>(sub_at - base), big)}},
                             at, base, big);
      const Bytes sub = Directory({{0xFA02, 3, 1, U16(3, big)}}, sub_at, base, big);
      note.insert(note.end(), sub.begin(), sub.end());
      return note;
    }
  }
  return {};
}

}  // namespace

Bytes MakerNoteExif(const MakerNoteFixture& f) {
  const bool big = f.big_endian;
  Bytes tiff = {std::uint8_t(big ? 'M' : 'I'), std::uint8_t(big ? 'M' : 'I')};
  Put16(tiff, 42, big);
  Put32(tiff, 8, big);
  const std::string make = std::string(f.make) + '\0', model = std::string(f.model) + '\0';
  const auto ifd0 = [&](std::uint32_t exif_at) {
    return Directory({{0x010F, 2, static_cast<std::uint32_t>(make.size()), Text(make, make.size())},
                      {0x0110, 2, static_cast<std::uint32_t>(model.size()),
                       Text(model, model.size())},
                      {0x8769, 4, 1, U32(exif_at, big)}},
                     8, 0, big);
  };
  const auto exif_at = static_cast<std::uint32_t>(8 + ifd0(0).size());
  const Bytes first = ifd0(exif_at);
  tiff.insert(tiff.end(), first.begin(), first.end());
  // The EXIF IFD: ExposureTime 1/125 and the note, which follows the rational.
  const std::uint32_t note_at = exif_at + 2 + 12 * 2 + 4 + 8;
  const std::int64_t base = f.base == NoteBase::kTiffHeader  ? 0
                            : f.base == NoteBase::kNoteStart ? note_at
                                                             : -0x100000;
  const Bytes note = Note(f, note_at, base);
  const Bytes exif = Directory({{0x829A, 5, 1, Signed(1, 125, big)},
                                {0x927C, 7, static_cast<std::uint32_t>(note.size()), Bytes(8)}},
                               exif_at, 0, big);
  // Directory() kept the rational and then the note's placeholder after the entries; the
  // note goes where the placeholder was.
  tiff.insert(tiff.end(), exif.begin(), exif.end() - 8);
  tiff.insert(tiff.end(), note.begin(), note.end());
  return tiff;
}

Bytes WithMakerNote(const Bytes& jpeg, const MakerNoteFixture& fixture) {
  Bytes app1 = {'E', 'x', 'i', 'f', 0, 0};
  const Bytes exif = MakerNoteExif(fixture);
  app1.insert(app1.end(), exif.begin(), exif.end());
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), {0xFF, 0xE1});
  Put16(out, static_cast<std::uint32_t>(app1.size() + 2), true);
  out.insert(out.end(), app1.begin(), app1.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

}  // namespace shrinkwell::testing
