// The sides a photo is reduced to: by the scale, or, when a long side or a box is asked for,
// the largest that fits with the aspect kept, never enlarged. Sides are upright, as shown.
#pragma once

#include <optional>

#include "shrink_settings.h"

namespace shrinkwell {

struct ReducedSides {
  int width = 0;
  int height = 0;
  // With a long side or a box: the photo already fits and is passed by as under the
  // threshold, whatever the threshold says.
  bool fits_already = false;
};

// The sides of the photo's output for `width` x `height` (upright). By the scale: each side
// times the scale, truncated (a side may come to 0, which the caller refuses). By a long side
// or a box: the side that meets it is exact, the other rounded to the nearest pixel within
// its bound and at least 1.
ReducedSides PlanReducedSides(const ShrinkSettings& settings, int width, int height);

// Whether the photo is handled by the threshold: its larger side reaches it. With a long side
// or a box and a threshold of 0, every photo is, and PlanReducedSides decides.
bool ReachesThreshold(const ShrinkSettings& settings, int width, int height);

}  // namespace shrinkwell
