#include "image/metadata/maker_note.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <functional>
#include <string_view>

namespace shrinkwell {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint16_t kMakerNoteTag = 0x927C;
constexpr std::uint16_t kUndefinedType = 7;
// More entries than any maker's directory holds (exiv2 itself gives up beyond 256).
constexpr std::uint32_t kMostEntries = 512;
// The longest maker's signature before its directory ("SONY DSC \0\0\0", "Panasonic\0\0\0",
// "OLYMPUS\0II\3\0" take 12; Nikon's own TIFF header ends at 18).
constexpr std::size_t kLongestSignature = 18;

std::uint32_t Read16(Bytes bytes, std::size_t at, bool big) {
  return big ? (bytes[at] << 8) | bytes[at + 1] : bytes[at] | (bytes[at + 1] << 8);
}

std::uint32_t Read32(Bytes bytes, std::size_t at, bool big) {
  const std::uint32_t high = Read16(bytes, at + (big ? 0 : 2), big);
  const std::uint32_t low = Read16(bytes, at + (big ? 2 : 0), big);
  return (high << 16) | low;
}

// Bytes of one value of each TIFF type, BYTE (1) to IFD (13); 0 for none.
std::uint32_t TypeSize(std::uint32_t type) {
  static constexpr std::array<std::uint32_t, 14> kSizes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
  return type < kSizes.size() ? kSizes[type] : 0;
}

// A TIFF directory inside a maker note: where it starts, its byte order, and where inside the
// note its offsets count from when they count from the note ("self").
struct NoteDirectory {
  std::size_t at = 0;
  bool big = false;
  std::size_t self_base = 0;
};

bool LooksLikeDirectory(Bytes note, std::size_t at, bool big) {
  if (at + 2 > note.size()) return false;
  const std::uint32_t count = Read16(note, at, big);
  if (count == 0 || count > kMostEntries || at + 2 + 12 * count > note.size()) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (TypeSize(Read16(note, at + 2 + 12 * i + 2, big)) == 0) return false;
  }
  return true;
}

std::optional<bool> TiffHeaderAt(Bytes note, std::size_t at) {
  if (at + 8 > note.size()) return std::nullopt;
  if (note[at] == 'I' && note[at + 1] == 'I' && note[at + 2] == 0x2A && note[at + 3] == 0) {
    return false;
  }
  if (note[at] == 'M' && note[at + 1] == 'M' && note[at + 2] == 0 && note[at + 3] == 0x2A) {
    return true;
  }
  return std::nullopt;
}

std::optional<NoteDirectory> Plausible(Bytes note, std::size_t at, std::size_t self_base) {
  for (bool big : {false, true}) {
    if (LooksLikeDirectory(note, at, big)) return NoteDirectory{at, big, self_base};
  }
  return std::nullopt;
}

// The note's first directory, by the layouts makers use (see WhyMakerNoteCannotGo).
std::optional<NoteDirectory> FindDirectory(Bytes note) {
  // A TIFF header of its own, at the start or after a signature: offsets count from it.
  for (std::size_t at = 0; at + 8 <= note.size() && at <= kLongestSignature; at += 2) {
    if (const auto big = TiffHeaderAt(note, at)) {
      const std::size_t ifd = at + Read32(note, at + 4, *big);
      if (LooksLikeDirectory(note, ifd, *big)) return NoteDirectory{ifd, *big, at};
      return std::nullopt;
    }
  }
  if (const auto plain = Plausible(note, 0, 0)) return plain;
  const bool marked = note.size() > 2 && ((note[0] == 'I' && note[1] == 'I') ||
                                          (note[0] == 'M' && note[1] == 'M'));
  if (marked) {
    if (LooksLikeDirectory(note, 2, note[0] == 'M')) return NoteDirectory{2, note[0] == 'M', 0};
  }
  // A maker's signature in letters, then the directory.
  if (note.size() < 3 || !std::all_of(note.begin(), note.begin() + 3, [](std::uint8_t c) {
        return c >= 0x20 && c < 0x7F;
      })) {
    return std::nullopt;
  }
  for (std::size_t at = 4; at <= kLongestSignature; at += 2) {
    if (const auto found = Plausible(note, at, 0)) return found;
  }
  return std::nullopt;
}

// Where the note's values lie, counted both ways.
struct ValuePlaces {
  bool any = false;          // a value kept apart from its entry, or a pointer
  bool all_inside_self = true;
  bool all_inside_tiff = true;  // only meaningful with the note's place known
};

// Kodak's pointers to further directories (SubIFD0 to SubIFD6), LONG values in the entry.
bool IsKodakSubDirectory(std::uint32_t tag) { return tag >= 0xFC00 && tag <= 0xFC06; }

ValuePlaces PlacesOf(Bytes note, const NoteDirectory& dir, std::optional<std::uint32_t> note_at) {
  ValuePlaces places;
  const std::uint32_t count = Read16(note, dir.at, dir.big);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = dir.at + 2 + 12 * i;
    const std::uint32_t tag = Read16(note, entry, dir.big);
    const std::uint32_t type = Read16(note, entry + 2, dir.big);
    const std::uint64_t size =
        std::uint64_t{Read32(note, entry + 4, dir.big)} * TypeSize(type);
    const bool pointer = size <= 4 && (type == 13 || (type == 4 && IsKodakSubDirectory(tag)));
    if (size <= 4 && !pointer) continue;
    const std::uint64_t length = pointer ? 2 : size;  // a directory's count, at least
    const std::uint64_t offset = Read32(note, entry + 8, dir.big);
    places.any = true;
    places.all_inside_self &= dir.self_base + offset + length <= note.size();
    places.all_inside_tiff &=
        note_at && offset >= *note_at && offset - *note_at + length <= note.size();
  }
  return places;
}

// The bytes of Exif.Photo.MakerNote.
std::vector<std::uint8_t> NoteBytes(const Exiv2::Exifdatum& datum) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(datum.size()));
  if (!bytes.empty()) datum.copy(bytes.data(), Exiv2::littleEndian);
  return bytes;
}

void PutCount(std::uint8_t* at, bool big, std::uint32_t count) {
  for (int i = 0; i < 4; ++i) at[big ? i : 3 - i] = static_cast<std::uint8_t>(count >> (24 - 8 * i));
}

// The first 8 bytes of a maker-note entry (tag, type and, when `count` is given, the count).
std::array<std::uint8_t, 8> EntryStart(bool big, std::uint32_t count) {
  std::array<std::uint8_t, 8> start{};
  const std::uint16_t halves[2] = {kMakerNoteTag, kUndefinedType};
  for (int h = 0; h < 2; ++h) {
    start[2 * h + (big ? 0 : 1)] = static_cast<std::uint8_t>(halves[h] >> 8);
    start[2 * h + (big ? 1 : 0)] = static_cast<std::uint8_t>(halves[h] & 0xFF);
  }
  PutCount(start.data() + 4, big, count);
  return start;
}

// Where the note of `size` bytes starts, counted from the TIFF header of the photo's EXIF:
// the offset of its entry, found by its tag, type and count. Nothing when no entry or
// entries that disagree are found.
std::optional<std::uint32_t> NoteOffset(Bytes photo, std::uint32_t size) {
  std::optional<std::uint32_t> found;
  for (bool big : {false, true}) {
    const auto start = EntryStart(big, size);
    const std::boyer_moore_horspool_searcher searcher(start.begin(), start.end());
    for (auto it = std::search(photo.begin(), photo.end(), searcher); it != photo.end();
         it = std::search(it + 1, photo.end(), searcher)) {
      const auto at = static_cast<std::size_t>(it - photo.begin());
      if (at + 12 > photo.size()) break;
      const std::uint32_t offset = Read32(photo, at + 8, big);
      if (found && *found != offset) return std::nullopt;
      found = offset;
    }
  }
  return found;
}

// The makers whose notes exiv2 reads with offsets counted from the note's own start (the
// rest it counts from the TIFF header, or from the note's own TIFF header, found above).
bool ExivCountsFromNote(const std::string& group) {
  return group == "Olympus2" || group == "Fujifilm" || group == "Samsung2" ||
         group == "PentaxDng";
}

// The makers whose notes, without a TIFF header of their own, count their offsets from the
// TIFF header of the photo's EXIF (exiftool's documentation of each): such a note copied as a
// blob cannot be carried at all.
bool CountsFromTiffHeader(std::string make) {
  for (char& c : make) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (const char* maker : {"kodak", "minolta", "casio", "pentax", "asahi", "canon", "sony",
                            "panasonic"}) {
    if (make.find(maker) != std::string::npos) return true;
  }
  return false;
}

const char kOffsetsOff[] = "the maker note was left out: its offsets were already off in the photo";

}  // namespace

bool HasMakerNote(const Exiv2::ExifData& exif) {
  for (const Exiv2::Exifdatum& datum : exif) {
    if (datum.tag() == kMakerNoteTag && datum.groupName() == "Photo" && datum.size() > 0) {
      return true;
    }
    if (Exiv2::ExifTags::isMakerGroup(datum.groupName())) return true;
  }
  return false;
}

void DropMakerNote(Exiv2::ExifData& exif) {
  for (auto it = exif.begin(); it != exif.end();) {
    const std::string group = it->groupName();
    const bool note = (it->tag() == kMakerNoteTag && group == "Photo") || group == "MakerNote" ||
                      Exiv2::ExifTags::isMakerGroup(group);
    it = note ? exif.erase(it) : std::next(it);
  }
}

std::optional<std::string> WhyMakerNoteCannotGo(const Exiv2::ExifData& exif, Bytes photo) {
  const auto blob = exif.findKey(Exiv2::ExifKey("Exif.Photo.MakerNote"));
  std::string parsed_group;
  for (const Exiv2::Exifdatum& datum : exif) {
    const std::string group = datum.groupName();
    if (group == "MakerNote" || !Exiv2::ExifTags::isMakerGroup(group)) continue;
    if (parsed_group.empty()) parsed_group = group;
    // exiv2 keeps an entry whose value lies past the EXIF's end, empty.
    if (datum.count() == 0) return kOffsetsOff;
  }
  if (blob == exif.end()) return std::nullopt;
  const std::vector<std::uint8_t> note = NoteBytes(*blob);
  const auto dir = FindDirectory(note);
  if (!dir) return std::nullopt;  // no directory: nothing points anywhere
  if (!parsed_group.empty()) {
    const auto at = exif.findKey(Exiv2::ExifKey("Exif.MakerNote.Offset"));
    if (at == exif.end()) return std::nullopt;
    const ValuePlaces places =
        PlacesOf(note, *dir, static_cast<std::uint32_t>(at->toLong()));
    const bool from_note = dir->self_base != 0 || ExivCountsFromNote(parsed_group);
    if (places.any && !(from_note ? places.all_inside_self : places.all_inside_tiff)) {
      return kOffsetsOff;
    }
    return std::nullopt;
  }
  const ValuePlaces places =
      PlacesOf(note, *dir, NoteOffset(photo, static_cast<std::uint32_t>(note.size())));
  if (!places.any) return std::nullopt;
  const auto make = exif.findKey(Exiv2::ExifKey("Exif.Image.Make"));
  if (dir->self_base == 0 && make != exif.end() && CountsFromTiffHeader(make->toString())) {
    if (!places.all_inside_tiff) return kOffsetsOff;
    return "the maker note was left out: its offsets count from the start of the EXIF, and "
           "moved with it they would name the wrong bytes";
  }
  if (places.all_inside_self && !places.all_inside_tiff) return std::nullopt;
  if (places.all_inside_tiff) {
    return "the maker note was left out: its offsets count from the start of the EXIF, and "
           "moved with it they would name the wrong bytes";
  }
  return places.all_inside_self ? std::string("the maker note was left out: its offsets could "
                                              "not be told from the EXIF's")
                                : std::string(kOffsetsOff);
}

std::optional<std::vector<std::uint8_t>> WithoutMakerNote(Bytes photo) {
  std::vector<std::uint8_t> copy(photo.begin(), photo.end());
  bool found = false;
  for (bool big : {false, true}) {
    const auto start = EntryStart(big, 0);
    for (auto it = std::search(copy.begin(), copy.end(), start.begin(), start.begin() + 4);
         it != copy.end(); it = std::search(it + 1, copy.end(), start.begin(), start.begin() + 4)) {
      if (copy.end() - it < 12) break;
      PutCount(&*(it + 4), big, 0);
      found = true;
    }
  }
  if (!found) return std::nullopt;
  return copy;
}

namespace {
std::atomic<bool> refuse_read{false}, refuse_write{false};
}  // namespace

void RefuseMakerNotesForTest(MakerNoteRefusal refusal) {
  refuse_read = refusal.read;
  refuse_write = refusal.write;
}

void ThrowIfMakerNoteRefused(bool writing, const Exiv2::ExifData& exif) {
  if ((writing ? refuse_write : refuse_read) && HasMakerNote(exif)) {
    throw Exiv2::Error(Exiv2::kerCorruptedMetadata);
  }
}

}  // namespace shrinkwell
