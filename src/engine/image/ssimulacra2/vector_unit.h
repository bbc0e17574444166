// The scorer's hot loops are compiled twice on x86-64: for any processor, and for those with
// AVX2 and FMA (nearly every one since 2013), and the second is taken where the processor
// has them. Both give the same numbers to the bit: the files are built with
// -ffp-contract=off, so nothing is fused but where std::fma asks for it, and std::fma rounds
// once whether the processor or the C library does it.
#pragma once

namespace shrinkwell {

bool HasAvx2Fma();

// Runs `body()` compiled for AVX2 and FMA where the processor has them (everything it calls
// is inlined into that copy), else as compiled for any processor.
#if defined(__x86_64__)
template <typename Body>
[[gnu::target("avx2,fma"), gnu::flatten]] void RunWithAvx2Fma(const Body& body) {
  body();
}
#endif

template <typename Body>
void RunVectorised(const Body& body) {
#if defined(__x86_64__)
  if (HasAvx2Fma()) {
    RunWithAvx2Fma(body);
    return;
  }
#endif
  body();
}

}  // namespace shrinkwell
