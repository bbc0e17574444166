// Whether a photo's maker note can be carried so that its readers still read it.
//
// exiv2 parses the maker notes of the makers it knows into tags of their own groups
// (Exif.Canon.*, Exif.Minolta.*, ...) and writes them back as a new directory with new
// offsets: those follow the note wherever it goes. Any other maker note it keeps as one
// undefined blob (Exif.Photo.MakerNote alone) and copies to a new place: offsets inside it
// that count from the note's own start still hold, offsets that count from the TIFF header
// (Kodak's, a "Konica Minolta" note exiv2 does not take for Minolta's) then name the wrong
// bytes. A note whose offsets were already off in the photo is not carried either.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/metadata/exiv2_library.h"

namespace shrinkwell {

// Why the maker note of `exif` (as exiv2 read it from `photo`, the whole file) cannot be
// carried, for the photo's note; nothing when it can, or when there is none.
//
// A note exiv2 parsed is carried unless exiv2 found an entry whose value lay outside the
// photo's EXIF (it reads such an entry as empty), or its values, counted from where exiv2
// counts them for that maker, lie outside the note (exiv2 read other bytes). A blob is looked into for a TIFF directory
// (at its start, after a byte-order mark, after a TIFF header of its own, or after a maker's
// signature of up to 18 bytes); it is carried when it holds none, or when every value kept
// apart from its entry (and every pointer to a further directory) lies inside the note counted
// from the note's start (or from its own TIFF header), and not all of them also do counted
// from the TIFF header of the photo's EXIF. A blob of a maker whose notes count from the TIFF
// header (Kodak, Minolta, Casio, Pentax, Canon, Sony, Panasonic; by the Make, in any letter
// case) is never carried with such values unless it has a TIFF header of its own.
std::optional<std::string> WhyMakerNoteCannotGo(const Exiv2::ExifData& exif,
                                                std::span<const std::uint8_t> photo);

// True when `exif` holds a maker note, as a blob or parsed.
bool HasMakerNote(const Exiv2::ExifData& exif);

// Leaves out the maker note: the blob, exiv2's record of where it was and every parsed tag.
void DropMakerNote(Exiv2::ExifData& exif);

// `photo` with every maker-note entry of its EXIF (tag 0x927C, UNDEFINED, in either byte
// order) given a count of 0, so that exiv2 reads the rest of the EXIF without it. Nothing
// when no such entry is found.
std::optional<std::vector<std::uint8_t>> WithoutMakerNote(std::span<const std::uint8_t> photo);

}  // namespace shrinkwell

namespace shrinkwell {

// For tests only, since exiv2 0.27 has been found to refuse no maker note: while set, each
// read (and each write) of EXIF holding a maker note throws as exiv2 throws on corrupted
// metadata, so that the way on without the note is tried. Off unless a test sets it.
struct MakerNoteRefusal {
  bool read = false;
  bool write = false;
};
void RefuseMakerNotesForTest(MakerNoteRefusal refusal);

// Throws Exiv2::Error (kerCorruptedMetadata) when a test asked for it (above) and `exif`
// holds a maker note.
void ThrowIfMakerNoteRefused(bool writing, const Exiv2::ExifData& exif);

}  // namespace shrinkwell
