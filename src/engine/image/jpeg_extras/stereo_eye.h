// A stereo pair's other eye (the MPF picture of type "disparity" a 3D camera or console
// writes after the first) made to go with the shrunk first picture: reduced to the same
// sides with the same area average, turned upright the same way (a pair is never turned eye
// by eye), and encoded as the first is, at the quality the first is encoded at, so that a
// viewer shows the two eyes alike. It keeps the MPF segment that states its place in the
// pair (its viewpoint number, convergence angle, baseline length) and, when the camera
// information is kept, its own EXIF made true of it; otherwise nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/codec/image_encoder.h"
#include "image/image.h"
#include "image/metadata/photo_metadata.h"

namespace shrinkwell {

struct EyeFit {
  int width = 0;  // the first picture's reduced sides, as stored
  int height = 0;
  Orientation orientation = Orientation::kNormal;  // the first picture's
  bool keep_metadata = false;
  bool strip_gps = false;
};

// The eye reduced, upright, waiting to be encoded with the first picture: its pixels may be
// made smaller still (as the first's are under a size limit), and its metadata is fitted to
// the sides it has when it is encoded.
struct ReducedEye {
  Image image;
  std::optional<PhotoMetadata> metadata;  // as read; none when it is not kept
  bool strip_gps = false;
  std::vector<std::uint8_t> mpf_segment;  // its own, whole; empty when it has none
};

// False with a reason when the picture cannot be read, or its metadata when it is kept.
bool ReduceOtherEye(std::span<const std::uint8_t> eye, const EyeFit& fit, ReducedEye& out,
                    std::string& error);

// The eye's JPEG file with `encode` (the first picture's, whose metadata it never takes).
// False with a reason when it cannot be encoded or its metadata carried.
bool EncodeOtherEye(const ReducedEye& eye, const EncodeSettings& encode,
                    std::vector<std::uint8_t>& out, std::string& error);

}  // namespace shrinkwell
