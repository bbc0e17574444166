#include "image/jpeg_encoder/jpeg_rounding.h"

#include <emmintrin.h>

#include <array>

namespace shrinkwell {

namespace {

// ((u + v) / 14)² for each coefficient, natural order: how far the busy zone has risen.
constexpr auto kRise = [] {
  std::array<float, 64> rise{};
  for (int k = 0; k < 64; ++k) {
    const float frequency = static_cast<float>((k >> 3) + (k & 7)) / 14.0f;
    rise[k] = frequency * frequency;
  }
  return rise;
}();

}  // namespace

bool RoundsPlainly(const DeadZones& zones) {
  return zones.quiet <= 0.5f && zones.busy <= 0.5f && zones.busy_rise <= 0.0f &&
         zones.chroma <= 0.5f;
}

// Four at a time with SSE2 (every x86-64 has it): this runs for every block of every photo.
void RoundToLevels(const float scaled[64], const DeadZones& zones, bool chroma,
                   std::int16_t levels[64]) {
  const __m128 sign_bit = _mm_set1_ps(-0.0f);
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128i zero = _mm_setzero_si128();
  __m128i signed_levels[16];
  __m128i zeros = zero;  // -1 in each lane per zero level
  for (int i = 0; i < 16; ++i) {
    const __m128 x = _mm_loadu_ps(scaled + 4 * i);
    const __m128i level = _mm_cvttps_epi32(_mm_add_ps(_mm_andnot_ps(sign_bit, x), half));
    const __m128i negative = _mm_srai_epi32(_mm_castps_si128(x), 31);
    signed_levels[i] = _mm_sub_epi32(_mm_xor_si128(level, negative), negative);
    zeros = _mm_add_epi32(zeros, _mm_cmpeq_epi32(level, zero));
  }
  alignas(16) int lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), zeros);
  const int zero_levels = -(lanes[0] + lanes[1] + lanes[2] + lanes[3]);
  const int nonzero_ac = 64 - zero_levels - (_mm_cvtsi128_si32(signed_levels[0]) != 0 ? 1 : 0);
  const bool busy = !chroma && nonzero_ac > zones.busy_levels;
  const float zone = chroma ? zones.chroma : busy ? zones.busy : zones.quiet;
  const float rise = busy ? zones.busy_rise : 0.0f;
  if (zone > 0.5f || rise > 0.0f) {
    const __m128 least = _mm_set1_ps(zone);
    const __m128 rise_by = _mm_set1_ps(rise);
    for (int i = 0; i < 16; ++i) {
      const __m128 limit = _mm_max_ps(
          least, _mm_add_ps(half, _mm_mul_ps(rise_by, _mm_loadu_ps(kRise.data() + 4 * i))));
      __m128i inside = _mm_castps_si128(
          _mm_cmplt_ps(_mm_andnot_ps(sign_bit, _mm_loadu_ps(scaled + 4 * i)), limit));
      if (i == 0) inside = _mm_and_si128(inside, _mm_set_epi32(-1, -1, -1, 0));  // not DC
      signed_levels[i] = _mm_andnot_si128(inside, signed_levels[i]);
    }
  }
  for (int i = 0; i < 8; ++i)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(levels + 8 * i),
                     _mm_packs_epi32(signed_levels[2 * i], signed_levels[2 * i + 1]));
}

}  // namespace shrinkwell
