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
  plan.luma = ScaleTable(kAnnexKLuma, quality);
  plan.chroma = ScaleTable(kAnnexKChroma, quality);
  plan.luma_zero_threshold.fill(0.5f);
  plan.chroma_zero_threshold.fill(0.5f);
  plan.scan_scripts = max_effort ? std::vector<int>{0, 9, 10, 6, 7} : std::vector<int>{9};
  return plan;
}

}  // namespace shrinkwell
