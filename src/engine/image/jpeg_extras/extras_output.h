// A shrunk JPEG given the parts of its photo it carries: its XMP made to say what it holds,
// an MPF index when a gain map or a stereo pair's other eye follows, then that picture and
// the tail (video, trailer) after the end of its picture, in the order the photo had them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/jpeg_extras/mpf_index.h"
#include "image/jpeg_extras/phone_xmp.h"
#include "image/jpeg_extras/stereo_eye.h"

namespace shrinkwell {

struct CarriedExtras {
  PhoneXmp xmp;                       // what the photo's XMP said of its parts
  std::vector<std::uint8_t> gain_map;  // reduced; empty when none is carried
  std::uint32_t primary_attribute = 0;
  std::uint32_t gain_map_attribute = 0;
  // A stereo pair's other eye, reduced but not yet encoded (stereo_eye.h): it is encoded
  // with each try of the first picture, at its quality. With it, the first picture's MP
  // attribute fields, for the index.
  std::optional<ReducedEye> other_eye;
  std::uint32_t other_eye_attribute = 0;
  std::vector<MpfField> primary_fields;
  std::vector<std::uint8_t> tail;  // as the photo had it; empty when none is carried
  bool gain_map_dropped = false;   // the photo had one, and it was asked to go
  bool motion_dropped = false;     // the photo had a video, and it was asked to go
};

// Before the output marker goes in: the XMP of `jpeg` (the photo's own, when its metadata
// was kept, changed only where it speaks of the parts; otherwise one that holds only what
// it says of them) and, when a gain map or another eye is carried, an MPF index to be filled by
// AppendExtras. False with a reason when the XMP cannot be made true of the output.
bool FitExtrasHeader(std::vector<std::uint8_t>& jpeg, const CarriedExtras& extras,
                     std::string& error);

// Once the output is whole but for its parts: fills the MPF index and appends them, the
// other eye (when one is carried) as `other_eye`, encoded by EncodeOtherEye.
bool AppendExtras(std::vector<std::uint8_t>& jpeg, const CarriedExtras& extras,
                  std::span<const std::uint8_t> other_eye, std::string& error);

}  // namespace shrinkwell
