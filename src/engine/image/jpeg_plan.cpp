#include "jpeg_plan.h"

#include <algorithm>

namespace shrinkwell {
QuantTable ScaleTable(const QuantTable& base, int quality) {
  quality = std::clamp(quality, 1, 100);
  const long percent = quality < 50 ? 5000 / quality : 200 - 2 * quality;
  QuantTable table{};
  for (int k = 0; k < 64; ++k)
    table[k] = static_cast<std::uint16_t>(std::clamp((base[k] * percent + 50) / 100, 1L, 255L));
  return table;
}

JpegPlan PlanJpeg(int quality, bool max_effort) {
  JpegPlan plan;
  // Luma keeps the standard tables at Q, which is what Q has always meant. Chroma takes the
  // photo-tuned table one quality coarser, truer to colour than the standard one for its
  // bytes; that buys room for the dead zones, which drop the small levels that cost the most
  // bits for what they show.
  plan.luma = ScaleTable(kAnnexKLuma, quality);
  plan.chroma = ScaleTable(kRobidouxTable, quality - 1);
  plan.dead_zones = {.quiet = 0.65f, .busy = 0.5f, .chroma = 0.85f, .busy_levels = 5};
  plan.scan_layouts = {ScanLayout::kFiveBands};
  if (!max_effort) return plan;
  plan.scan_layouts = {ScanLayout::kSequential, ScanLayout::kFiveBands, ScanLayout::kBandsRefined,
                       ScanLayout::kFourBands, ScanLayout::kTwoBandsRefined};
  // Trellis quantisation spends fewer bits than rounding at the same steps and gives up a
  // little of the look. Chroma wins it back, and more, with the photo-tuned table three
  // qualities finer and sharpened 4:2:0 planes; luma gives two qualities of it up again.
  // Above 98 there is nothing finer to win it back with, and only the scan layouts are
  // searched.
  if (quality > 98) return plan;
  plan.dead_zones = {};  // the trellis chooses every level
  plan.luma = ScaleTable(kAnnexKLuma, quality - 2);
  plan.chroma = ScaleTable(kRobidouxTable, quality + 3);
  plan.chroma_sharpening = 1;
  plan.trellis_lambda = 0.08f;
  return plan;
}

}  // namespace shrinkwell
