// The trellis runs over the positions (zigzag order) whose coefficient rounds to a nonzero
// level: every other position is zero in the best answer anyway, since a nonzero level there
// costs both distortion and bits. A state is "position p holds the last nonzero level so
// far"; its best cost depends only on p, because what follows p costs the same whichever
// level p holds. So each position keeps its best level and predecessor, and the answer is
// the cheapest state plus the zeros after it and an end-of-block code.
#include "image/jpeg_encoder/jpeg_trellis.h"

#include <cmath>
#include <limits>

namespace shrinkwell {
namespace {

// Zigzag position -> natural index.
constexpr int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

constexpr int kZeroRun16 = 0xF0;
constexpr int kEndOfBlock = 0x00;

int MagnitudeBits(int level) {
  int bits = 0;
  for (; level > 0; level >>= 1) ++bits;
  return bits;
}

struct State {
  int position;  // zigzag position of the last nonzero level (0: none yet)
  float cost;
  int level;     // magnitude at `position`
  int previous;  // index of the state before, -1 for the start
};

float RunBits(const AcSymbolBits& bits, int run, int size) {
  return static_cast<float>(run >> 4) * bits[kZeroRun16] + bits[((run & 15) << 4) | size] +
         static_cast<float>(size);
}

}  // namespace

AcSymbolBits BitsFromCounts(const std::array<std::uint32_t, 256>& counts) {
  double total = 0;
  for (std::uint32_t n : counts) total += n;
  AcSymbolBits bits{};
  for (int s = 0; s < 256; ++s) {
    const double share = total > 0 ? counts[s] / total : 0;
    const double length = share > 0 ? -std::log2(share) : 16.0;
    bits[s] = static_cast<float>(length < 1 ? 1 : length > 16 ? 16 : length);
  }
  return bits;
}

void CountAcSymbols(const std::int16_t levels[64], std::array<std::uint32_t, 256>& counts) {
  int run = 0;
  for (int z = 1; z < 64; ++z) {
    const int level = levels[kZigzag[z]];
    if (level == 0) {
      ++run;
      continue;
    }
    for (; run > 15; run -= 16) ++counts[kZeroRun16];
    ++counts[(run << 4) | MagnitudeBits(level < 0 ? -level : level)];
    run = 0;
  }
  if (run > 0) ++counts[kEndOfBlock];
}

void TrellisQuantise(const float scaled[64], const AcSymbolBits& bits, float lambda,
                     std::int16_t levels[64]) {
  float magnitude[64];
  float zeroed[64];  // zeroed[z]: distortion of zeroing positions 1..z
  zeroed[0] = 0;
  for (int z = 1; z < 64; ++z) {
    magnitude[z] = std::fabs(scaled[kZigzag[z]]);
    zeroed[z] = zeroed[z - 1] + magnitude[z] * magnitude[z];
  }
  State states[64];
  int count = 0;
  states[count++] = {0, 0.0f, 0, -1};
  for (int z = 1; z < 64; ++z) {
    if (magnitude[z] < 0.5f) continue;
    const int rounded = static_cast<int>(magnitude[z] + 0.5f);
    State best{z, std::numeric_limits<float>::max(), 0, -1};
    // The rounded level, and the largest level of each smaller magnitude class: within a
    // class the bits are equal, so the level nearest the coefficient is the one to try.
    for (int level = rounded; level > 0; level = (1 << (MagnitudeBits(level) - 1)) - 1) {
      const float error = magnitude[z] - static_cast<float>(level);
      const int size = MagnitudeBits(level);
      for (int s = 0; s < count; ++s) {
        const State& from = states[s];
        const float cost = from.cost + (zeroed[z - 1] - zeroed[from.position]) + error * error +
                           lambda * RunBits(bits, z - from.position - 1, size);
        if (cost < best.cost) best = {z, cost, level, s};
      }
    }
    states[count++] = best;
  }
  int last = 0;
  float best_total = std::numeric_limits<float>::max();
  for (int s = 0; s < count; ++s) {
    const float total = states[s].cost + (zeroed[63] - zeroed[states[s].position]) +
                        (states[s].position < 63 ? lambda * bits[kEndOfBlock] : 0.0f);
    if (total < best_total) {
      best_total = total;
      last = s;
    }
  }
  for (int z = 1; z < 64; ++z) levels[kZigzag[z]] = 0;
  for (int s = last; s > 0; s = states[s].previous) {
    const int natural = kZigzag[states[s].position];
    levels[natural] =
        static_cast<std::int16_t>(scaled[natural] < 0 ? -states[s].level : states[s].level);
  }
}

}  // namespace shrinkwell
