// libFuzzer target: the PNG decoder.
#include "fuzz_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return shrinkwell::FuzzDecoder(data, size, shrinkwell::ImageFormat::kPng);
}
