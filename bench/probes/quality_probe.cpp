// Measures how faithful a shrunk photo is: PSNR (over R, G, B) of OUTPUT against the exact
// area average, in double precision, of ORIGINAL decoded at full size, to OUTPUT's size.
//
//   quality_probe ORIGINAL OUTPUT            prints "psnr_db"
//   quality_probe --reference ORIGINAL SCALE prints "psnr_db bytes" of the exact area
//       average at the engine's new size, encoded the engine's way (the best a
//       full-size decode could do)
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "exact_average.h"
#include "fixture_images.h"
#include "image/codec/image_encoder.h"

namespace {

using shrinkwell::Image;
using shrinkwell::bench::ExactAverage;

double Psnr(const std::vector<double>& exact, const Image& image) {
  double sum = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const double d =
            image.Row(y)[x * 4 + c] - exact[(static_cast<size_t>(y) * image.width + x) * 3 + c];
        sum += d * d;
      }
    }
  }
  const double mse = sum / (3.0 * image.width * image.height);
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace shrinkwell;
  if (argc == 4 && std::strcmp(argv[1], "--reference") == 0) {
    const Image original = testing::DecodeFile(argv[2]);
    const double scale = static_cast<double>(std::strtof(argv[3], nullptr));
    const int w = static_cast<int>(original.width * scale),
              h = static_cast<int>(original.height * scale);
    const std::vector<double> exact = ExactAverage(original, w, h);
    const Image rounded = bench::RoundedImage(exact, w, h);
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!EncodeImage(rounded, ImageFormat::kJpeg, bytes, error)) return 1;
    const std::string path =
        std::string("/tmp/quality_probe_ref_") + std::to_string(::getpid()) + ".jpg";
    testing::WriteBytes(path, bytes);
    const Image decoded = testing::DecodeFile(path);
    std::remove(path.c_str());
    std::printf("%.4f %zu\n", Psnr(exact, decoded), bytes.size());
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: quality_probe ORIGINAL OUTPUT | --reference ORIGINAL SCALE\n");
    return 2;
  }
  const Image original = testing::DecodeFile(argv[1]);
  const Image output = testing::DecodeFile(argv[2]);
  std::printf("%.4f\n", Psnr(ExactAverage(original, output.width, output.height), output));
  return 0;
}
