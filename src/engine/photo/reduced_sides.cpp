#include "photo/reduced_sides.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace shrinkwell {
namespace {

// `side` times `limit` / `base`, to the nearest pixel, within [1, bound].
int Proportional(int side, int limit, int base, int bound) {
  const double exact = static_cast<double>(side) * limit / base;
  return std::clamp(static_cast<int>(std::floor(exact + 0.5)), 1, bound);
}

ReducedSides WithinBox(int width, int height, int box_width, int box_height) {
  if (width <= box_width && height <= box_height) return {width, height, true};
  // The side whose ratio to its bound is the larger meets its bound exactly. Compared in
  // integers: width / box_width >= height / box_height.
  if (static_cast<std::int64_t>(width) * box_height >= static_cast<std::int64_t>(height) * box_width) {
    return {box_width, Proportional(height, box_width, width, box_height), false};
  }
  return {Proportional(width, box_height, height, box_width), box_height, false};
}

}  // namespace

ReducedSides PlanReducedSides(const ShrinkSettings& settings, int width, int height) {
  if (settings.m_nLongSide > 0) {
    return WithinBox(width, height, settings.m_nLongSide, settings.m_nLongSide);
  }
  if (settings.m_nFitWidth > 0 && settings.m_nFitHeight > 0) {
    return WithinBox(width, height, settings.m_nFitWidth, settings.m_nFitHeight);
  }
  const double scale = static_cast<double>(settings.m_fScale);
  return {static_cast<int>(width * scale), static_cast<int>(height * scale), false};
}

bool ReachesThreshold(const ShrinkSettings& settings, int width, int height) {
  return std::max(width, height) >= settings.m_nSideThreshold;
}

}  // namespace shrinkwell
