#include "image/jpeg_encoder/jpeg_plan.h"

#include <algorithm>

namespace shrinkwell {
namespace {

// libjpeg's scaling of a base table at a quality, in per cent.
long QualityPercent(int quality) {
  quality = std::clamp(quality, 1, 100);
  return quality < 50 ? 5000 / quality : 200 - 2 * quality;
}

// How far `quality` lies above 75 (the default, where the zones and tables were tuned) on
// the way to `full`, from 0 to 1.
float AboveDefault(int quality, int full) {
  return std::clamp(static_cast<float>(quality - 75) / static_cast<float>(full - 75), 0.0f, 1.0f);
}

// The dead zones were tuned at quality 75. Below it the steps grow, and a zone as wide in
// steps would drop ever larger coefficients, so the part of each zone beyond plain rounding
// narrows as the steps widen: the largest coefficient a zone drops stays where it is at 75.
// Above it the look is in the small levels that the zones drop: chroma's zone narrows to
// 0.6 by quality 80, and the busy blocks' zone to plain rounding by 95, where a dropped
// level costs more of the score than the bytes it saves. Every zone only narrows as the
// quality rises, so bytes and look rise with it.
DeadZones ZonesAt(int quality) {
  const float keep = std::min(1.0f, 50.0f / static_cast<float>(QualityPercent(quality)));
  auto narrow = [keep](float zone) { return 0.5f + (zone - 0.5f) * keep; };
  const float chroma = AboveDefault(quality, 80);
  const float busy = AboveDefault(quality, 95);
  return {.quiet = narrow(0.8f),
          .busy = narrow(0.55f - 0.05f * busy),
          .busy_rise = 0.3f * keep * (1.0f - busy),
          .chroma = narrow(1.0f - 0.4f * chroma),
          .busy_levels = 5};
}

// The photo-tuned chroma table's quality: one coarser than Q up to 75; above it finer step
// by step, two finer than Q from 77 on, where chroma's detail is what the score misses.
int ChromaQuality(int quality) { return quality - 1 + std::clamp(2 * (quality - 75), 0, 3); }

// The decoder gives a flat block the mean DC · step / 8. With a step of 4 modulo 8 (4, 12,
// 20, ...) every odd DC level puts that mean on a half grey level, which the decoder rounds
// up: flat skies and walls band and shift by a quarter level on average, and score worse than
// at the next coarser step. Other steps land there for at most one level in four. Such a
// step takes the next finer one, which keeps the steps falling as the quality rises.
void AvoidHalfLevelDc(QuantTable& luma) {
  if (luma[0] % 8 == 4) --luma[0];
}

}  // namespace

QuantTable ScaleTable(const QuantTable& base, int quality) {
  const long percent = QualityPercent(quality);
  QuantTable table{};
  for (int k = 0; k < 64; ++k)
    table[k] = static_cast<std::uint16_t>(std::clamp((base[k] * percent + 50) / 100, 1L, 255L));
  return table;
}

JpegPlan PlanJpeg(int quality, bool max_effort) {
  JpegPlan plan;
  // Luma takes the standard table one quality finer than Q, and chroma the photo-tuned table
  // (ChromaQuality), truer to colour than the standard one for its bytes. The dead zones
  // then drop the small levels that cost the most bits for what they show: more of them in
  // quiet blocks and in chroma, and in busy blocks only towards the finest detail. Finer
  // steps with wider zones keep more of the look per byte than the plain table at Q does.
  plan.luma = ScaleTable(kAnnexKLuma, quality + 1);
  AvoidHalfLevelDc(plan.luma);
  plan.chroma = ScaleTable(kRobidouxTable, ChromaQuality(quality));
  plan.dead_zones = ZonesAt(quality);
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
  AvoidHalfLevelDc(plan.luma);
  plan.chroma = ScaleTable(kRobidouxTable, quality + 3);
  plan.chroma_sharpening = 1;
  plan.trellis_lambda = 0.08f;
  return plan;
}

}  // namespace shrinkwell
