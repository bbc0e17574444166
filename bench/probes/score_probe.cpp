// The engine's SSIMULACRA2 scorer on two files, for bench/target_quality.py and for checking
// it against libjxl's tool.
//
//   score_probe ORIGINAL DISTORTED     prints "score seconds" (processor time of the score
//                                      alone, best of ROUNDS, default 3: the reference made
//                                      ready and one distortion scored)
//   score_probe ORIGINAL DISTORTED...  with several distortions: one score a line, the
//                                      reference made ready once
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/ssimulacra2/ssimulacra2.h"

namespace {

using shrinkwell::Image;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A binary PPM (what encoder_probe writes), or any file the engine decodes.
Image Load(const std::string& path) {
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".ppm") != 0)
    return shrinkwell::testing::DecodeFile(path);
  FILE* f = std::fopen(path.c_str(), "rb");
  int w = 0, h = 0, max = 0;
  if (f == nullptr || std::fscanf(f, "P6 %d %d %d", &w, &h, &max) != 3 || max != 255)
    throw std::runtime_error("cannot read " + path);
  std::fgetc(f);
  Image image(w, h);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    if (std::fread(row.data(), 1, row.size(), f) != row.size()) throw std::runtime_error("short");
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) image.Row(y)[4 * x + c] = row[3 * x + c];
      image.Row(y)[4 * x + 3] = 255;
    }
  }
  std::fclose(f);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace shrinkwell;
  if (argc < 3) {
    std::fprintf(stderr, "usage: score_probe ORIGINAL DISTORTED...\n");
    return 2;
  }
  try {
    const Image original = Load(argv[1]);
    if (argc > 3) {
      const Ssimulacra2Reference reference(original);
      for (int i = 2; i < argc; ++i)
        std::printf("%.6f\n", reference.Score(Load(argv[i])));
      return 0;
    }
    const Image distorted = Load(argv[2]);
    const int rounds = std::getenv("ROUNDS") ? std::atoi(std::getenv("ROUNDS")) : 3;
    double best = 1e9, score = 0;
    for (int round = 0; round < rounds; ++round) {
      const double start = CpuSeconds();
      score = Ssimulacra2(original, distorted);
      best = std::min(best, CpuSeconds() - start);
    }
    std::printf("%.6f %.4f\n", score, best);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "score_probe: %s\n", e.what());
    return 1;
  }
}
