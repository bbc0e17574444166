// A photo's SSIMULACRA2 score at each JPEG quality, as --target sees it: the engine's
// reduction at a scale, encoded at the default settings and each quality in a range, decoded
// and scored against the reduction; for fitting the target search's usual curve and trying
// searches offline (bench/target_quality.py --curves).
//
//   score_curve_probe PHOTO SCALE FROM TO   prints "quality bytes score", a line each
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine_reduction.h"
#include "fixture_images.h"
#include "image/codec/image_encoder.h"
#include "image/ssimulacra2/ssimulacra2.h"

using namespace shrinkwell;

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: score_curve_probe PHOTO SCALE FROM TO\n");
    return 2;
  }
  try {
    const Image reduced = bench::EngineReduction(argv[1], std::strtod(argv[2], nullptr));
    const Ssimulacra2Reference reference(reduced);
    for (int q = std::atoi(argv[3]); q <= std::atoi(argv[4]); ++q) {
      std::vector<std::uint8_t> bytes;
      std::string error;
      if (!EncodeImage(reduced, ImageFormat::kJpeg, bytes, error,
                       {.quality = q, .chosen_format = true}))
        throw std::runtime_error(error);
      const Image decoded = testing::DecodeBytes(bytes, error);
      if (!error.empty()) throw std::runtime_error(error);
      std::printf("%d %zu %.4f\n", q, bytes.size(), reference.Score(decoded));
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "score_curve_probe: %s\n", e.what());
    return 1;
  }
  return 0;
}
