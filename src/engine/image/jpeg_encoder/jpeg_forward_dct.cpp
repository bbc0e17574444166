// The factorisation is libjpeg's floating-point one (jfdctflt.c); its outputs come out
// scaled by 8·s(u)·s(v), which the last step removes. Each pass works on eight lanes at once
// in loops of constant trip count, which g++ -O2 turns into SIMD code.
#include "image/jpeg_encoder/jpeg_forward_dct.h"

#include <array>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace shrinkwell {
namespace {

using Lanes = float[8][8];  // [position along the transform][lane]

// The eight-point transform along the first index of `d`, for all eight lanes.
void Transform(Lanes& d) {
  for (int c = 0; c < 8; ++c) {
    const float tmp0 = d[0][c] + d[7][c], tmp7 = d[0][c] - d[7][c];
    const float tmp1 = d[1][c] + d[6][c], tmp6 = d[1][c] - d[6][c];
    const float tmp2 = d[2][c] + d[5][c], tmp5 = d[2][c] - d[5][c];
    const float tmp3 = d[3][c] + d[4][c], tmp4 = d[3][c] - d[4][c];
    // Even part.
    const float tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    const float tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    d[0][c] = tmp10 + tmp11;
    d[4][c] = tmp10 - tmp11;
    const float z1 = (tmp12 + tmp13) * 0.707106781f;
    d[2][c] = tmp13 + z1;
    d[6][c] = tmp13 - z1;
    // Odd part.
    const float odd10 = tmp4 + tmp5, odd11 = tmp5 + tmp6, odd12 = tmp6 + tmp7;
    const float z5 = (odd10 - odd12) * 0.382683433f;
    const float z2 = 0.541196100f * odd10 + z5;
    const float z4 = 1.306562965f * odd12 + z5;
    const float z3 = odd11 * 0.707106781f;
    const float z11 = tmp7 + z3, z13 = tmp7 - z3;
    d[5][c] = z13 + z2;
    d[3][c] = z13 - z2;
    d[1][c] = z11 + z4;
    d[7][c] = z11 - z4;
  }
}

// 1 / (8·s(u)·s(v)) with s(0) = 1 and s(k) = √2·cos(kπ/16); symmetric in u and v.
constexpr std::array<float, 8> kAanScale = {1.0f, 1.387039845f, 1.306562965f, 1.175875602f,
                                            1.0f, 0.785694958f, 0.541196100f, 0.275899379f};

struct Descale {
  float factor[8][8];
  constexpr Descale() : factor{} {
    for (int u = 0; u < 8; ++u)
      for (int v = 0; v < 8; ++v) factor[u][v] = 1.0f / (8.0f * kAanScale[u] * kAanScale[v]);
  }
};
constexpr Descale kDescale;

// out[j][i] = in[i][j], for rows of `in` that are `stride` floats apart. With SSE (every
// x86-64) as four 4×4 transposes; plain copies elsewhere.
void Transpose(const float* in, int stride, Lanes& out) {
#if defined(__SSE2__)
  for (int bi = 0; bi < 8; bi += 4) {
    for (int bj = 0; bj < 8; bj += 4) {
      const float* at = in + bi * stride + bj;
      __m128 r0 = _mm_loadu_ps(at), r1 = _mm_loadu_ps(at + stride);
      __m128 r2 = _mm_loadu_ps(at + 2 * stride), r3 = _mm_loadu_ps(at + 3 * stride);
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
      _mm_storeu_ps(&out[bj][bi], r0);
      _mm_storeu_ps(&out[bj + 1][bi], r1);
      _mm_storeu_ps(&out[bj + 2][bi], r2);
      _mm_storeu_ps(&out[bj + 3][bi], r3);
    }
  }
#else
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) out[j][i] = in[i * stride + j];
#endif
}

}  // namespace

void ForwardDct8x8(const float* samples, int stride, float coefficients[64]) {
  Lanes columns, rows;
  Transpose(samples, stride, columns);  // [x][y]
  Transform(columns);                   // horizontal: [u][y]
  Transpose(&columns[0][0], 8, rows);   // [y][u]
  Transform(rows);                      // vertical: [v][u], natural order
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u) coefficients[v * 8 + u] = rows[v][u] * kDescale.factor[v][u];
}

}  // namespace shrinkwell
