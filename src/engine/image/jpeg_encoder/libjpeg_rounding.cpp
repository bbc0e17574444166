#include "image/jpeg_encoder/libjpeg_rounding.h"

#include <emmintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace shrinkwell {
namespace {

// The DCT's cosines, [frequency * 8 + position], with the DC term's 1/sqrt(2).
const std::array<float, 64> kBasis = [] {
  std::array<float, 64> basis{};
  for (int f = 0; f < 8; ++f)
    for (int x = 0; x < 8; ++x)
      basis[8 * f + x] = static_cast<float>((f == 0 ? std::sqrt(0.5) : 1.0) *
                                            std::cos((2 * x + 1) * f * std::numbers::pi / 16));
  return basis;
}();

// One coefficient (natural index k) of the block at `row`, `column` of `samples`, exactly:
// what a whole coefficient halfway between two levels was before libjpeg rounded it.
float ExactCoefficient(JSAMPARRAY samples, JDIMENSION row, JDIMENSION column, int k) {
  const float* across = &kBasis[8 * (k % 8)];
  const float* down = &kBasis[8 * (k / 8)];
  float sum = 0;
  for (int y = 0; y < 8; ++y) {
    const JSAMPLE* line = samples[row + y] + column;
    float row_sum = 0;
    for (int x = 0; x < 8; ++x) row_sum += (static_cast<float>(line[x]) - 128.0f) * across[x];
    sum += row_sum * down[y];
  }
  return sum / 4;
}

void RoundBlockRow(j_compress_ptr cinfo, jpeg_component_info* component, JSAMPARRAY samples,
                   JBLOCKROW blocks, JDIMENSION start_row, JDIMENSION start_col, JDIMENSION count) {
  const auto* rounding = static_cast<const LibjpegRounding*>(cinfo->client_data);
  rounding->dct(cinfo, component, samples, blocks, start_row, start_col, count);
  const int table = component->quant_tbl_no;
  const float* steps = rounding->steps[table];
  const float* reciprocal = rounding->reciprocal[table];
  for (JDIMENSION b = 0; b < count; ++b) {
    // The coefficients over their steps, and whether any lies exactly halfway between two
    // levels: twice its magnitude an odd number of steps, either side of where it rounds
    // (the product with the reciprocal may land a hair below the half). Eight at a time
    // with SSE2; every value here is a whole number well inside a float's exact range.
    alignas(16) float scaled[64];
    std::uint64_t halfway = 0;  // bit k: coefficient k
    for (int k = 0; k < 64; k += 8) {
      const __m128i whole = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks[b] + k));
      const __m128i magnitude = _mm_max_epi16(whole, _mm_sub_epi16(_mm_setzero_si128(), whole));
      const __m128i negative = _mm_srai_epi16(whole, 15);
      for (int h = 0; h < 2; ++h) {
        const __m128 m =
            _mm_cvtepi32_ps(h == 0 ? _mm_unpacklo_epi16(magnitude, _mm_setzero_si128())
                                   : _mm_unpackhi_epi16(magnitude, _mm_setzero_si128()));
        const __m128 sign =
            _mm_castsi128_ps(_mm_slli_epi32(h == 0 ? _mm_unpacklo_epi16(negative, negative)
                                                   : _mm_unpackhi_epi16(negative, negative),
                                            31));
        const __m128 over = _mm_mul_ps(m, _mm_loadu_ps(reciprocal + k + 4 * h));
        const __m128 step = _mm_loadu_ps(steps + k + 4 * h);
        const __m128 level = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_add_ps(over, _mm_set1_ps(0.5f))));
        const __m128 twice_level = _mm_add_ps(level, level);
        const __m128 twice = _mm_add_ps(m, m);
        const __m128 below = _mm_mul_ps(_mm_sub_ps(twice_level, _mm_set1_ps(1.0f)), step);
        const __m128 above = _mm_mul_ps(_mm_add_ps(twice_level, _mm_set1_ps(1.0f)), step);
        const int lanes =
            _mm_movemask_ps(_mm_or_ps(_mm_cmpeq_ps(twice, below), _mm_cmpeq_ps(twice, above)));
        halfway |= static_cast<std::uint64_t>(lanes) << (k + 4 * h);
        _mm_store_ps(scaled + k + 4 * h, _mm_or_ps(over, sign));
      }
    }
    // A whole coefficient exactly halfway came from within half a unit either side, more
    // often from nearer zero; rounding it away from zero, as libjpeg rounds, made 0.5 % of a
    // photo's levels one larger. Its exact value decides.
    for (; halfway != 0; halfway &= halfway - 1) {
      const int k = std::countr_zero(halfway);
      scaled[k] = ExactCoefficient(samples, start_row, start_col + 8 * b, k) * reciprocal[k];
    }
    RoundToLevels(scaled, rounding->zones, table == 1, blocks[b]);
  }
}

}  // namespace

void UseOurRounding(j_compress_ptr cinfo, const unsigned int tables[2][64],
                    LibjpegRounding* rounding) {
  for (int t = 0; t < 2; ++t) {
    for (int k = 0; k < 64; ++k) {
      cinfo->quant_tbl_ptrs[t]->quantval[k] = static_cast<UINT16>(tables[t][k]);
      rounding->steps[t][k] = static_cast<float>(tables[t][k]);
      rounding->reciprocal[t][k] = 1.0f / static_cast<float>(tables[t][k]);
    }
  }
  rounding->dct = cinfo->fdct->forward_DCT;
  cinfo->client_data = rounding;
  cinfo->fdct->forward_DCT = RoundBlockRow;
}

}  // namespace shrinkwell
