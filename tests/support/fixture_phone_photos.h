// Photos as phones write them: a primary JPEG followed by more data after its end (a short
// video, an HDR gain map, a camera's preview), described in the primary's XMP and MPF or in a
// trailer at the file's end, and photos with bytes after their end that are none of these.
// Built from the formats' public descriptions (Google Motion Photo 1.0 and its older
// MicroVideo form, Ultra HDR 1.0, CIPA DC-007 Multi-Picture Format, the SEFH/SEFT trailer as
// exiftool reads it), not through our own writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/image.h"

namespace shrinkwell::testing {

using Bytes = std::vector<std::uint8_t>;

// What the Motion Photo layouts say about their video.
inline constexpr std::int64_t kFixtureTimestampUs = 1'250'000;

// A stand-in for a phone's video: an 'ftyp' box (brand mp42) and an 'mdat' box holding
// `payload` pseudo-random bytes, the same for the same `seed`.
Bytes FakeMp4(std::size_t payload = 5000, unsigned seed = 1);

// Motion Photo 1.0: `jpeg` with an XMP packet (GCamera:MotionPhoto, MotionPhotoVersion,
// MotionPhotoPresentationTimestampUs and a Container:Directory of the Primary item and the
// MotionPhoto item of video/mp4 whose Item:Length is the video's size), `video` right after
// the JPEG's end. `layout` may misstate the length (by `length_error` bytes), have the Primary
// item declare an Item:Padding, and put `gap` 0x00 bytes between the JPEG's end and the video.
struct MotionLayout {
  std::ptrdiff_t length_error = 0;
  std::optional<std::size_t> primary_padding = 0;  // none: no Item:Padding written
  std::size_t gap = 0;
};
Bytes GoogleMotionPhoto(const Bytes& jpeg, const Bytes& video, const MotionLayout& layout = {});
// The older form: GCamera:MicroVideo, MicroVideoVersion, MicroVideoOffset (bytes from the end
// of the file back to the video's start) and MicroVideoPresentationTimestampUs; the video
// right after the JPEG's end.
Bytes MicroVideoPhoto(const Bytes& jpeg, const Bytes& video);
// A phone maker's trailer after the JPEG's end: a data block "MotionPhoto_Data" holding the
// video, an "SEFH" directory naming it by its distance back from the directory, and the
// footer (the directory's length, "SEFT").
Bytes SeftMotionPhoto(const Bytes& jpeg, const Bytes& video);
// The same trailer with any blocks, in this order.
struct SeftBlock {
  std::string name;
  std::uint16_t type = 0;
  Bytes data;
};
Bytes SeftPhoto(const Bytes& jpeg, const std::vector<SeftBlock>& blocks);

// An Ultra HDR gain map: grey pixels (R = G = B) a quarter of the primary's sides with a smooth
// pattern, and the single-component JPEG of them carrying its hdrgm XMP.
struct GainMap {
  Image pixels;
  Bytes jpeg;
};
GainMap MakeGainMap(int primary_width, int primary_height);

// Ultra HDR 1.0: `jpeg` with XMP (hdrgm:Version and a Container:Directory of the Primary and
// GainMap items) and an MPF index of the two images, the gain map right after the primary.
// With a video as well: the directory lists Primary, GainMap, MotionPhoto and the XMP claims a
// Motion Photo; the video comes last.
Bytes UltraHdrPhoto(const Bytes& jpeg, const Bytes& gain_map_jpeg, const Bytes& video = {});

// A camera's multi-picture JPEG: an MPF index whose second image is `preview_jpeg`, of MP
// type "large thumbnail" (0x010001), right after the primary; no XMP.
Bytes MpfPreviewPhoto(const Bytes& jpeg, const Bytes& preview_jpeg);

// `jpeg` with `trailer` after its end.
Bytes WithTrailer(const Bytes& jpeg, const Bytes& trailer);
// Non-zero bytes that none of the layouts above is: no box, no JPEG, no known footer.
Bytes UnknownTrailerBytes(std::size_t size = 3000);

// Every layout above, by the name make_photo takes.
enum class PhoneLayout {
  kMotionGoogle,    // motion-google
  kMicroVideo,      // motion-microvideo
  kMotionSeft,      // motion-seft
  kUltraHdr,        // ultrahdr
  kUltraHdrMotion,  // ultrahdr-motion
  kMpfPreview,      // mpf-preview
  kTrailerUnknown,  // trailer-unknown
  kTrailerZeros,    // trailer-zeros: 4 KiB of 0x00
  kTrailerOnes,     // trailer-ff: 4 KiB of 0xFF
  kTrailerStray,    // trailer-stray: a web form's closing boundary line (FormBoundaryLine)
  kMinoltaPreview,  // minolta-preview: MinoltaPreviewPhoto, a 320x240 preview
  kFotoStation,     // fotostation: FotoStationPhoto, with the caption kTrailerCaption
};
std::optional<PhoneLayout> PhoneLayoutNamed(const std::string& name);

// A phone photo of MakePattern(width, height) in `layout`, with what it carries after the
// primary: the video (empty where there is none), the gain map (empty pixels and bytes where
// there is none) and the preview.
struct PhonePhoto {
  Bytes file;
  Bytes video;
  GainMap gain_map;
  Bytes preview;
};
PhonePhoto MakePhonePhoto(int width, int height, PhoneLayout layout);

}  // namespace shrinkwell::testing
