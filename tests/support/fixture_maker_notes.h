// Photos whose EXIF holds a maker note laid out as a maker lays it out (exiftool's tag
// documentation describes each: the signature before the directory, the byte order, where
// offsets count from), for the maker-note tests: a JPEG's APP1 with IFD0 (Make, Model), the
// EXIF IFD (ExposureTime, MakerNote) and the note after it.
#pragma once

#include <cstdint>
#include <vector>

namespace shrinkwell::testing {

enum class MakerNoteLayout {
  // A plain directory, offsets from the TIFF header: MakerNoteVersion "MLT0", SceneMode and
  // FlashExposureComp 46/100 (SRATIONAL, kept apart from its entry).
  kMinolta,
  // "QVC\0\0\0", a big-endian directory, offsets from the TIFF header: RecordMode and
  // HometownCity "Berlin" (10 bytes).
  kCasio2,
  // "AOC\0" and the byte order, offsets from the TIFF header: PentaxVersion, Quality and
  // SerialNumber "4123456789" (12 bytes).
  kPentax,
  // Kodak's IFD-format note: a plain directory whose string and SubIFD0 pointer (0xFC00,
  // LONG) count from the TIFF header; SubIFD0 holds SceneMode.
  kKodak,
};

// Where the note's offsets count from.
enum class NoteBase {
  kTiffHeader,  // as the makers above write them
  kNoteStart,   // off for every reader that counts from the TIFF header
  kPastTheEnd,  // beyond the EXIF's end
};

struct MakerNoteFixture {
  MakerNoteLayout layout = MakerNoteLayout::kMinolta;
  const char* make = "Minolta Co., Ltd.";
  const char* model = "DiMAGE A2";
  bool big_endian = false;  // of the EXIF (Casio's directory is big-endian whatever)
  NoteBase base = NoteBase::kTiffHeader;
};

// The EXIF block as it goes after "Exif\0\0": a TIFF header and what is described above.
std::vector<std::uint8_t> MakerNoteExif(const MakerNoteFixture& fixture);

// `jpeg` with the block as its first APP1 segment.
std::vector<std::uint8_t> WithMakerNote(const std::vector<std::uint8_t>& jpeg,
                                        const MakerNoteFixture& fixture);

}  // namespace shrinkwell::testing
