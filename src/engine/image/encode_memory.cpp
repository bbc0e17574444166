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
      quarters = 160;  // about 18 at effort 7 on photographs; 8 and 9 hold more
      break;
    case ImageFormat::kGif:
    case ImageFormat::kUnknown:
      break;
  }
  return pixels * quarters / 4;
}

}  // namespace shrinkwell
