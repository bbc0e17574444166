// What the JPEG encoder does for a quality and an effort: its quantisation tables, chroma
// sampling, how coefficients are rounded, and how the file is laid out in scans.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "image/jpeg_encoder/jpeg_rounding.h"
#include "image/jpeg_encoder/jpeg_samples.h"
#include "image/jpeg_encoder/jpeg_scans.h"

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

// A table tuned on photographs by N. Robidoux, natural order; chroma is quantised with it. Against
// Annex K's chroma table it keeps the low and middle frequencies finer and the highest coarser,
// where chroma that was averaged over 2×2 pixels has little left.
inline constexpr QuantTable kRobidouxTable = {
    16, 16, 16, 18,  25,  37,  56,  85,  16, 17, 20,  27,  34,  40,  53,  75,
    16, 20, 24, 31,  43,  62,  91,  135, 18, 27, 31,  40,  53,  74,  106, 156,
    25, 34, 43, 53,  69,  94,  131, 189, 37, 40, 62,  74,  94,  124, 169, 238,
    56, 53, 91, 106, 131, 169, 226, 311, 85, 75, 135, 156, 189, 238, 311, 418};

struct JpegPlan {
  ChromaSampling sampling = ChromaSampling::k420;
  QuantTable luma{};
  QuantTable chroma{};
  // 4:2:0: passes of ChromaPlanes::Sharpen over the chroma planes (0: plain 2×2 means).
  int chroma_sharpening = 0;
  // The scan layouts a file is written in; the smallest file is kept, the first among
  // equals.
  std::vector<ScanLayout> scan_layouts = {ScanLayout::kSequential};
  // How levels are rounded where no trellis chooses them.
  DeadZones dead_zones;
  // Above 0: trellis quantisation of the AC coefficients with this λ (see jpeg_trellis.h),
  // each symbol costed by how often the rounded levels of the blocks before used it.
  // 0: every coefficient is rounded on its own.
  float trellis_lambda = 0.0f;
};

// libjpeg's quality scaling of a base table: percentages 5000/Q below 50 and 200 - 2Q above,
// rounded, limited to 1..255 (baseline).
QuantTable ScaleTable(const QuantTable& base, int quality);

// The plan for `quality` (1 to 100) at the given effort.
JpegPlan PlanJpeg(int quality, bool max_effort);

}  // namespace shrinkwell
