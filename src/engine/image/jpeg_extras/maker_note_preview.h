// A camera's preview that the photo's own EXIF places after the picture: Konica Minolta's
// DiMAGE cameras write a maker note that is a bare IFD (offsets from the EXIF's TIFF header,
// as the EXIF's own) whose PreviewImageStart (0x0088) and PreviewImageLength (0x0089) give a
// JPEG stored past the end of the picture, its first byte often 0x00 or 0x02 instead of 0xFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace shrinkwell {

struct FileRange {
  std::size_t begin = 0, end = 0;
};

// Where in `photo` (the whole file) the preview lies, when its maker note names one that
// lies wholly at or after `picture_end` and opens as a JPEG (its second byte SOI's); nullopt
// otherwise.
std::optional<FileRange> FindMakerNotePreview(std::span<const std::uint8_t> photo,
                                              std::size_t picture_end);

}  // namespace shrinkwell
