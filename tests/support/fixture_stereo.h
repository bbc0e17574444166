// A stereo photo as a 3D camera or a handheld console writes it (an .mpo file), built from
// CIPA DC-007 (Multi-Picture Format), not through our own writer: two whole JPEG pictures one
// after the other, the first with an APP2 "MPF\0" segment holding a little-endian TIFF
// header, the MP Index IFD (MPFVersion, NumberOfImages, MPEntry: 16 bytes a picture, of
// attribute, size, offset and dependents) and, as its next IFD, the first picture's MP
// attribute IFD; the second with an APP2 "MPF\0" segment of its own attribute IFD alone.
// Both pictures are of type 0x020002, multi-frame image: disparity; the first is flagged
// representative.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image.h"

namespace shrinkwell::testing {

inline constexpr std::uint32_t kStereoFirstAttribute = 0x20020002;  // representative, disparity
inline constexpr std::uint32_t kStereoSecondAttribute = 0x00020002;
inline constexpr std::uint32_t kStereoBaselineMm = 77;  // BaselineLength, 77/1
inline constexpr std::uint32_t kStereoBaselineTag = 0xB206;

// `left` and `right` (whole JPEG files) as one stereo file; each picture's attribute IFD
// gives MPFVersion, MPIndividualNum (1, 2), BaseViewpointNum 1, ConvergenceAngle 0/1 and
// BaselineLength kStereoBaselineMm/1. The MPF segment goes after each picture's own
// application segments.
std::vector<std::uint8_t> StereoMpo(const std::vector<std::uint8_t>& left,
                                    const std::vector<std::uint8_t>& right);

// The two eyes: red on the left, blue on the right, each one colour so that a decoded eye
// tells which it is.
struct StereoPhoto {
  std::vector<std::uint8_t> file;
  std::vector<std::uint8_t> left, right;  // the JPEGs as they went in
};
StereoPhoto MakeStereoPhoto(int width, int height);

// Which eye a decoded picture shows by its colour: -1 left (red), 1 right (blue), 0 neither.
int EyeOf(const Image& picture);

}  // namespace shrinkwell::testing
