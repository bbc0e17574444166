#include "image/encode_memory.h"

namespace shrinkwell {

std::uint64_t EstimateEncodeMemory(ImageFormat format, bool max_effort, std::uint64_t pixels) {
  std::uint64_t quarters = 0;  // bytes per pixel, in quarters
  switch (format) {
    case ImageFormat::kJpeg:
      quarters = max_effort ? 28 : 13;  // measured at most 6.9 and 3.2
      break;
    case ImageFormat::kPng:
      quarters = 27;  // 6.6
      break;
    case ImageFormat::kWebp:
      quarters = 26;  // 6.3
      break;
    case ImageFormat::kTiff:
      quarters = 18;  // 4.3
      break;
    case ImageFormat::kBmp:
      quarters = 13;  // 3.1: the whole file
      break;
    case ImageFormat::kHeif:
      quarters = 96;  // 23.2
      break;
    case ImageFormat::kAvif:
      quarters = 448;  // 105.6 on a generated image; 20 to 25 on photographs
      break;
    case ImageFormat::kJxl:
      // Effort 7: 45 to 102 a pixel on photographs and a generated image of 2 to 6 MP, 120
      // at 0.8 MP; effort 9: 276 to 281, 292 at 0.8 MP (bench/probes/encoder_memory_probe).
      quarters = max_effort ? 1200 : 512;
      break;
    case ImageFormat::kGif:
    case ImageFormat::kUnknown:
      break;
  }
  return pixels * quarters / 4;
}

}  // namespace shrinkwell
