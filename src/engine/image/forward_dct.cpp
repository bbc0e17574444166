// The factorisation is libjpeg's floating-point one (jfdctflt.c); its outputs come out
// scaled by 8·s(u)·s(v), which the last step removes. Each pass works on eight lanes at once
// in loops of constant trip count, which g++ -O2 turns into SIMD code.
#include "forward_dct.h"

#include <array>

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

// 1 / (8·s(u)·s(v)) with s(0) = 1 and s(k) = √2·cos(kπ/16), indexed [u][v] like the
// transposed result of the two passes.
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

}  // namespace

void ForwardDct8x8(const float* samples, int stride, float coefficients[64]) {
  Lanes rows;  // [y][x]
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) rows[y][x] = samples[y * stride + x];
  Transform(rows);  // vertical: [v][x]
  Lanes columns;
  for (int x = 0; x < 8; ++x)
    for (int v = 0; v < 8; ++v) columns[x][v] = rows[v][x];
  Transform(columns);  // horizontal: [u][v]
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v) columns[u][v] *= kDescale.factor[u][v];
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u) coefficients[v * 8 + u] = columns[u][v];
}

}  // namespace shrinkwell
