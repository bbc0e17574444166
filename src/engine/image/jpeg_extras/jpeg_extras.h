// What a JPEG holds after the end of its picture, sorted into what a shrunk output carries,
// what it may drop and what it cannot carry:
//
//   an Ultra HDR gain map        (MPF index + hdrgm XMP)     reduced with the photo, or
//                                                            dropped with --drop-hdr
//   a Motion Photo's video       (GCamera XMP, Google's      carried byte for byte, last in
//                                 MicroVideo XMP, or a        the file as it was, or dropped
//                                 phone maker's SEFT trailer) with --drop-motion
//   a stereo pair's other eye    (an MPF picture of type     reduced to the same sides, upright
//                                 "disparity", as a 3D        as the first; only a JPEG output
//                                 camera or console writes)   holds both: any other passes the
//                                                            photo by
//   a camera's preview pictures  (MPF large thumbnails, or   dropped: derived from the photo
//                                 whole JPEGs smaller on
//                                 both sides appended)
//   a maker note's preview       (Konica Minolta: the EXIF's  dropped, like the others
//                                 maker note places it past
//                                 the picture)
//   a photo manager's records    (FotoStation's trailer)      previews and crop or rotation
//                                                            settings dropped, the IPTC
//                                                            record kept for the output's
//   padding                      (0x00 or 0xFF bytes)        dropped, as it always was, but
//                                                            for the Item:Padding a Motion
//                                                            Photo's directory declares
//                                                            around its video, carried with it
//
// A Motion Photo's lengths are checked, never adjusted: a video that does not begin exactly
// where its XMP's lengths and paddings place it passes the photo by.
//   stray bytes                  (a newline, a cut-off        dropped like padding, up to
//                                 marker, a form's boundary)  kMaxStrayBytes in all
//   anything else                                            not carried: the photo is passed
//                                                            by and `unknown` says why; with
//                                                            --drop-trailing, dropped
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/jpeg_extras/mpf_index.h"
#include "image/jpeg_extras/phone_xmp.h"

namespace shrinkwell {

struct JpegExtras {
  PhoneXmp xmp;  // what the picture's XMP says of its parts
  // The gain map as it stood, and its picture's MPF attribute and the photo's.
  std::vector<std::uint8_t> gain_map;
  std::uint32_t primary_attribute = 0;
  std::uint32_t gain_map_attribute = 0;
  // A stereo pair's other eye (MP type "disparity") as it stood, and its picture's MPF
  // attribute; the photo's is primary_attribute. Both with the first picture's MP attribute
  // fields (its viewpoint, convergence angle, baseline), for the output's index.
  std::vector<std::uint8_t> other_eye;
  std::uint32_t other_eye_attribute = 0;
  std::vector<MpfField> primary_fields;
  int previews = 0;  // a camera's preview pictures, dropped
  // Everything from the video (or the SEFT trailer) to the end of the file, carried as it is.
  std::vector<std::uint8_t> tail;
  bool motion = false;  // `tail` holds a Motion Photo's video
  bool seft = false;    // `tail` is (or ends in) a SEFT trailer
  // `tail` is a SEFT trailer alone whose blocks are all metadata (seft_trailer.h), and the
  // capture time its "Image_UTC_Data" block gives.
  bool seft_metadata_only = false;
  std::optional<std::int64_t> seft_utc_millis;
  // A photo manager's IPTC record (IIM datasets), for the output's IPTC; and how many of its
  // crop or rotation records there were, dropped.
  std::vector<std::uint8_t> trailer_iptc;
  int manager_edits = 0;
  std::size_t stray_bytes = 0;  // of no known structure, few enough to drop as padding
  // Why the photo's output cannot carry what it holds; empty when it can.
  std::string unknown;
  // Not 0: `unknown` is only these bytes of no known structure, and everything else was
  // sorted as above, so that dropping them (--drop-trailing) leaves a photo that can be
  // carried.
  std::size_t unknown_bytes = 0;

  bool HasGainMap() const { return !gain_map.empty(); }
  bool IsStereoPair() const { return !other_eye.empty(); }
  bool Empty() const {
    return gain_map.empty() && other_eye.empty() && tail.empty() && previews == 0 && unknown.empty() &&
           trailer_iptc.empty() && manager_edits == 0 && stray_bytes == 0;
  }
};

// Sorts what follows the picture of the whole JPEG file `photo`.
JpegExtras ReadJpegExtras(std::span<const std::uint8_t> photo);

}  // namespace shrinkwell
