// The scorer's loops run once, compiled for AVX2 and FMA where the processor has them, and
// give the same numbers to the bit either way: std::fma rounds once whoever computes it.
#include "image/ssimulacra2/vector_unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace shrinkwell {
namespace {

// Sums of fused products over values whose rounding shows: std::fma alone, so that nothing
// else could be fused differently in the two copies.
double FusedSum(const std::vector<double>& a) {
  double sum = 0.0;
  for (std::size_t i = 1; i < a.size(); ++i) sum = std::fma(a[i], a[i - 1], sum);
  return sum;
}

TEST(VectorUnitTest, RunsTheBodyOnceWithTheSameBits) {
  std::vector<double> values(1000);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = 1.0 / (3.0 + static_cast<double>(i));
  int runs = 0;
  double vectorised = 0.0;
  RunVectorised([&] {
    ++runs;
    vectorised = FusedSum(values);
  });
  EXPECT_EQ(runs, 1);
  const double plain = FusedSum(values);
  EXPECT_EQ(std::memcmp(&vectorised, &plain, sizeof plain), 0) << vectorised << " " << plain;
#if defined(__x86_64__)
  if (HasAvx2Fma()) {
    double avx = 0.0;
    RunWithAvx2Fma([&] { avx = FusedSum(values); });
    EXPECT_EQ(std::memcmp(&avx, &plain, sizeof plain), 0);
  }
#endif
}

}  // namespace
}  // namespace shrinkwell
