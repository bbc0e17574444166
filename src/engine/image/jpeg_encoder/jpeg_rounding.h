// How coefficients become levels where no trellis chooses them: each is rounded to the
// nearest level, but an AC coefficient inside its block's dead zone becomes 0.
#pragma once

#include <cstdint>

namespace shrinkwell {

// Dead zones in quantiser steps; 0.5 is plain rounding. A lone small AC level costs a run,
// a size and its own bits for little of the look, so quiet luma blocks drop levels a little
// further from 0 than rounding would. A busy block (more than `busy_levels` AC levels that
// round to nonzero) is texture, whose small levels at low and middle frequencies are what the
// eye sees there: its zone starts near plain rounding and rises only towards the finest
// detail, by `busy_rise` steps at the highest frequency (with the square of u + v). Chroma,
// which the eye resolves least, loses the most.
struct DeadZones {
  float quiet = 0.5f;
  float busy = 0.5f;
  float busy_rise = 0.0f;
  float chroma = 0.5f;
  int busy_levels = 63;
};

// True when the zones are plain rounding.
bool RoundsPlainly(const DeadZones& zones);

// The levels of one block (natural order) from its coefficients divided by their steps.
// Rounding is to nearest, ties away from zero, as libjpeg rounds.
void RoundToLevels(const float scaled[64], const DeadZones& zones, bool chroma,
                   std::int16_t levels[64]);

}  // namespace shrinkwell
