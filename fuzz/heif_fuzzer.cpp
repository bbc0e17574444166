// libFuzzer target: the HEIF and AVIF decoder.
#include "fuzz_decoder.h"

// Debian 12's libheif leaves a dav1d allocation behind on some damaged AV1 streams, after
// every handle we own has been released; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdav1d.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return shrinkwell::FuzzDecoder(data, size, shrinkwell::ImageFormat::kHeif,
                                 shrinkwell::ImageFormat::kAvif);
}
