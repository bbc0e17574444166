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

#include "fixture_images.h"
#include "image/image_encoder.h"

namespace {

using shrinkwell::Image;

// Exact area average: each output pixel is the coverage-weighted mean of the source.
std::vector<double> ExactAverage(const Image& src, int w, int h) {
  std::vector<double> out(static_cast<size_t>(w) * h * 3, 0.0);
  const double fx = static_cast<double>(src.width) / w, fy = static_cast<double>(src.height) / h;
  std::vector<double> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < src.height; ++y) {
    std::fill(row.begin(), row.end(), 0.0);
    const unsigned char* p = src.Row(y);
    for (int x = 0; x < src.width; ++x) {
      // Source pixel x spans [x, x+1) and meets output columns [x/fx, (x+1)/fx).
      const double a = x / fx, b = (x + 1) / fx;
      for (int o = static_cast<int>(a); o < w && o < b; ++o) {
        const double cover = std::min<double>(o + 1, b) - std::max<double>(o, a);
        for (int c = 0; c < 3; ++c) row[o * 3 + c] += cover * p[x * 4 + c];
      }
    }
    const double a = y / fy, b = (y + 1) / fy;
    for (int o = static_cast<int>(a); o < h && o < b; ++o) {
      const double cover = std::min<double>(o + 1, b) - std::max<double>(o, a);
      double* dst = out.data() + static_cast<size_t>(o) * w * 3;
      for (size_t i = 0; i < row.size(); ++i) dst[i] += cover * row[i];
    }
  }
  return out;
}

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
    Image rounded(w, h);
    for (size_t i = 0, j = 0; i < exact.size(); i += 3, j += 4) {
      for (int c = 0; c < 3; ++c)
        rounded.pixels[j + c] = static_cast<unsigned char>(std::lround(exact[i + c]));
      rounded.pixels[j + 3] = 255;
    }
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
