#include "image/ssimulacra2/vector_unit.h"

namespace shrinkwell {

bool HasAvx2Fma() {
#if defined(__x86_64__)
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
#else
  return false;
#endif
}

}  // namespace shrinkwell
