// The window's look before a run, timed: the engine's PreviewPhoto (the bytes a run would
// write, nothing written), then the decoding of the photo and of those bytes for showing,
// as the preview maker does on its worker. Run it under `taskset -c N` for one core.
//
//   preview_probe SCALE ROUNDS PHOTO
// prints each round's milliseconds and the medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "image/upright_picture.h"
#include "photo/photo_location.h"
#include "photo/shrink_photo.h"

namespace {

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: preview_probe SCALE ROUNDS PHOTO\n");
    return 2;
  }
  shrinkwell::ShrinkSettings settings;
  settings.m_fScale = std::strtof(argv[1], nullptr);
  settings.m_nSideThreshold = 1000;
  const int rounds = std::atoi(argv[2]);
  const std::string path = argv[3];
  std::vector<double> output_ms, shown_ms;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const auto preview = shrinkwell::PreviewPhoto(shrinkwell::LocatePhoto(path), settings);
    output_ms.push_back(Since(start));
    if (preview.outcome.status != shrinkwell::PhotoStatus::kDone) {
      std::fprintf(stderr, "not made: %s\n", preview.outcome.detail.c_str());
      return 1;
    }
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> photo{std::istreambuf_iterator<char>(file), {}};
    shrinkwell::Image original, result;
    std::string error;
    if (!shrinkwell::DecodeUprightPicture(photo, original, error) ||
        !shrinkwell::DecodeUprightPicture(preview.output, result, error)) {
      std::fprintf(stderr, "not shown: %s\n", error.c_str());
      return 1;
    }
    shown_ms.push_back(Since(start));
    std::printf("round %d: output %.1f ms (%zu bytes, %dx%d), shown %.1f ms\n", round + 1,
                output_ms.back(), preview.output.size(), result.width, result.height,
                shown_ms.back());
  }
  std::printf("median of %d: output %.1f ms, output and both pictures decoded %.1f ms\n", rounds,
              Median(output_ms), Median(shown_ms));
  return 0;
}
