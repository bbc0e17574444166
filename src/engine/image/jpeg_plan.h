// What the JPEG encoder does for a quality and an effort: its quantisation tables, chroma
// sampling, how coefficients are rounded, and how the file is laid out in scans.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "jpeg_samples.h"

namespace shrinkwell {

using QuantTable = std::array<std::uint16_t, 64>;  // natural order, 1 to 255

// The example tables of the JPEG standard (Annex K), natural order.
inline constexpr QuantTable kAnnexKLuma = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
inline constexpr QuantTable kAnnexKChroma = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

struct JpegPlan {
  ChromaSampling sampling = ChromaSampling::k420;
  QuantTable luma{};
  QuantTable chroma{};
  // A coefficient c with step q becomes round(c / q) (ties away from zero), except that
  // |c / q| below `zero_threshold[k]` becomes 0: the dead zone of coefficient k.
  std::array<float, 64> luma_zero_threshold{};
  std::array<float, 64> chroma_zero_threshold{};
  // When above 0, a block whose AC coefficients have mean square e has its dead zones'
  // reach beyond 0.5 scaled by 1 / (1 + e / dead_zone_energy).
  float dead_zone_energy = 0.0f;
  // The scan scripts (see jpeg_scans.h; 0: one sequential scan) a file is written in; the
  // smallest file is kept, the first among equals.
  std::vector<int> scan_scripts = {0};
  // Trellis quantisation of the AC coefficients (after a first pass that learns what each
  // symbol costs), with λ = trellis_lambda / (1 + e / trellis_energy) for a block whose AC
  // coefficients have mean square e: busy blocks keep more of their detail.
  bool trellis = false;
  float trellis_lambda = 0.0f;
  float trellis_energy = 0.0f;  // 0: λ is the same for every block
};

// libjpeg's quality scaling of a base table: percentages 5000/Q below 50 and 200 - 2Q above,
// rounded, limited to 1..255 (baseline).
QuantTable ScaleTable(const QuantTable& base, int quality);

// The plan for `quality` (1 to 100) at the given effort.
JpegPlan PlanJpeg(int quality, bool max_effort);

}  // namespace shrinkwell
