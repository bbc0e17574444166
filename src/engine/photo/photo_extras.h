// A photo's parts beyond its picture, weighed against what the user asked for and the
// output: what the output carries, what was dropped (for the photo's note) and, when
// something the user did not ask to drop cannot be carried, why the photo is passed by.
// A JPEG's parts after its picture are carried (see jpeg_extras.h), a stereo pair's other eye
// only into a JPEG, the one output that holds two pictures; a HEIF file's depth maps
// and auxiliary images cannot be written, so a HEIF photo holding them is passed by rather
// than overwritten without them (a gain map goes with --drop-hdr); an output beside it
// leaves them with the photo, which the note says.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/jpeg_extras/extras_output.h"
#include "photo_outcome.h"
#include "shrink_settings.h"

namespace shrinkwell {

struct ExtrasVerdict {
  std::optional<CarriedExtras> carried;  // none when the photo has nothing beyond its picture
  std::string dropped;                   // for the note
  std::string unasked;                   // the part of `dropped` no option asked for
  std::string cannot_carry;              // not empty: the photo is passed by, for this reason
  UncarriedPart uncarried = UncarriedPart::kOther;  // with cannot_carry: what it is
  // A photo manager's IPTC record after the picture (IIM datasets), for the output's IPTC
  // when metadata is kept.
  std::vector<std::uint8_t> trailer_iptc;
  // The capture time (milliseconds since 1970, UTC) of a phone maker's trailer dropped as
  // metadata only, for the output's XMP when metadata is kept and its EXIF lacks one.
  std::optional<std::int64_t> dropped_capture_millis;
};

// How the photo's own picture was reduced, which the pictures that go with it follow.
struct PrimaryFit {
  double scale = 1.0;                              // what its sides are reduced by
  Orientation orientation = Orientation::kNormal;  // its EXIF orientation
  // Its reduced sides as stored, before it is turned upright; 0: its sides at `scale`.
  int stored_width = 0;
  int stored_height = 0;
  bool full_chroma = false;  // its JPEG output keeps whole chroma (chroma_choice.h)
};

// `photo` is the whole file; `output` the format of its output and `over_photo` whether
// the output replaces it.
ExtrasVerdict WeighPhotoExtras(std::span<const std::uint8_t> photo, const ShrinkSettings& settings,
                               const PrimaryFit& primary, ImageFormat output, bool over_photo);

}  // namespace shrinkwell
