// The stamp every file this program writes carries: that it wrote the file, from which
// state of which photo, and by which choices (output_choices.h). A later run reads it from a
// few of the file's bytes, never decoding pixels, to pass by its own outputs and the photos
// whose output is still up to date.
//
// Text form: "shrinkwell/1 src=4000x3000 bytes=123456 mtime=1700000000.123456789 scale=0.5
// metadata=none out=2000x1500" (one line): the photo's upright sides, its size in bytes and
// modification time (seconds and nanoseconds as the file system gives them), the choices'
// text (FormatOutputChoices: the scale as the float the run used, in the shortest text that
// reads back bit for bit, then any sizes asked for: " long=1920" or " fit=1920x1080", then
// " max=512000" in bytes, "+shrink" when the sides could step down to meet it, then whether
// the camera information was kept and the encoding choices not at their defaults:
// " quality=40 format=webp"), and the output's upright sides. Older versions wrote the same
// form without " metadata=" and what follows it: such a stamp records the sizes alone
// (OutputStamp::sizes_only). Only those exact forms are a stamp; anything else is text of
// someone else's.
//
// Where each format holds it, and why there:
//   JPEG       a COM segment right after the APPn segments that follow SOI (JFIF and EXIF
//              stay first, where readers look for them), or, where those run past the
//              first bytes or past the finder's steps (megabytes of Extended XMP, an ICC
//              profile in many chunks), after the last of them that ends within both:
//              within the first bytes, or right after an EXIF segment that fills them.
//   PNG        a tEXt chunk with the keyword "Software" right after IHDR: the first bytes.
//   BMP        a block between the headers and the pixel array, which the file header's
//              pixel offset steps over: "text NUL... size(4, little-endian) SHRK", its end
//              at the pixel offset; the first bytes.
//   WebP       a chunk "SHRK" at the end of an extended (VP8X) file, the one place the WebP
//              container lets writers add chunks of their own (readers skip them); a simple
//              file is made extended by libwebpmux. Found by hopping from chunk header to
//              chunk header: the first bytes and one small pread at the end.
//   TIFF       the Software tag (305) of the first IFD. The IFD is written anew at the end
//              of the file and the header pointed at it (the old one is left unreferenced,
//              as libtiff does when it rewrites a directory). Read through the header's IFD
//              offset: two or three small preads.
//   HEIF/AVIF  a top-level 'uuid' box, ISO BMFF's own way of carrying private data, after
//              the last box. libheif cannot add an item to a file it has already written
//              without losing its image data, and a box inside 'meta' would move every
//              offset into 'mdat'; a box after 'mdat' moves nothing. Found by hopping over
//              the top-level box headers: the first bytes and one small pread.
//   JPEG XL    the same 'uuid' box after the last box of the container (its boxes are ISO
//              BMFF's), every box size made explicit first; found the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fs/dir_handle.h"
#include "image/image.h"
#include "output_choices.h"

namespace shrinkwell {

struct OutputStamp {
  int source_width = 0;  // the photo's upright sides
  int source_height = 0;
  std::int64_t source_bytes = 0;
  std::int64_t source_mtime_sec = 0;
  std::int64_t source_mtime_nsec = 0;  // 0 to 999999999
  // The run's choices, as OutputChoices::Recorded() gives them, so that a run asking
  // otherwise redoes the photo.
  OutputChoices choices;
  int output_width = 0;  // the output's upright sides
  int output_height = 0;
  // Written by an older version, which recorded the scale and the sizes alone: the other
  // choices are at their defaults here and unknown in truth (MakesSameOutput).
  bool sizes_only = false;

  bool operator==(const OutputStamp&) const = default;
};

// The longest text a stamp can have; longer candidates are not read. Every choice at its
// longest comes to about 230 bytes; the rest is room for choices to come.
inline constexpr std::size_t kMaxStampText = 320;

std::string FormatOutputStamp(const OutputStamp& stamp);
// The stamp `text` is, when it is exactly the form FormatOutputStamp gives.
std::optional<OutputStamp> ParseOutputStamp(std::string_view text);

// Places the stamp into a file of `format` held in `encoded` (as the engine's encoders
// write them), where that format holds it (see above), and proves that ReadOutputStamp
// finds it there. Answers false, with a reason in `error` and `encoded` unchanged, for a
// format that has no place or a file whose structure does not allow it.
bool StampOutput(std::vector<std::uint8_t>& encoded, ImageFormat format, const OutputStamp& stamp,
                 std::string& error);

// The stamp the file carries, if any, read from its first bytes and the few further places
// its format needs. Never decodes pixels; any file, however damaged or hostile, gives a
// stamp or nothing. The opening never blocks, and only a regular file is read.
std::optional<OutputStamp> ReadOutputStamp(const DirHandle& dir, const std::string& name);
// The same for an open file of `size` bytes (its file position is not used).
std::optional<OutputStamp> ReadOutputStamp(int fd, std::uint64_t size);
// The same for a file held in memory.
std::optional<OutputStamp> ReadOutputStamp(std::span<const std::uint8_t> bytes);

}  // namespace shrinkwell
