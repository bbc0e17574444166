// The JPEG encoder's side of the benchmark: the engine's reduction of a photo, the exact
// reference at the same size, and encodings of a reduced photo by today's libjpeg-turbo
// settings and by the engine's encoder.
//
//   encoder_probe prepare PHOTO SCALE OUT      writes OUT.ppm (the engine's reduction) and
//                                              OUT.ref.ppm (the exact area average, rounded)
//   encoder_probe encode IN.ppm OUT VARIANT [key=value...]
//       VARIANT: libjpeg (quality 75, 4:2:0, optimised Huffman tables: the engine's encoder
//       before this one; q=Q for another quality), libjpeg-progressive (the same in libjpeg's
//       simple progression), default, max, or plan (the default plan changed by the keys).
//       Writes OUT.jpg and its decode OUT.ppm; prints "bytes milliseconds" (processor time, best of
//       3).
//   encoder_probe decode IN OUT                writes OUT.ppm, IN decoded as the engine
//                                              decodes (for files of other encoders)
#include <time.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine_reduction.h"
#include "exact_average.h"
#include "fixture_images.h"
#include "image/codec/image_encoder.h"
#include "image/jpeg_encoder/jpeg_encoder.h"
#include "reference_jpeg.h"

namespace {

using namespace shrinkwell;

void WritePpm(const std::string& path, const Image& image) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + path);
  std::fprintf(f, "P6\n%d %d\n255\n", image.width, image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) std::fwrite(image.Row(y) + 4 * x, 1, 3, f);
  std::fclose(f);
}

Image ReadPpm(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  int w = 0, h = 0, max = 0;
  if (f == nullptr || std::fscanf(f, "P6 %d %d %d", &w, &h, &max) != 3 || max != 255)
    throw std::runtime_error("cannot read " + path);
  std::fgetc(f);
  Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (std::fread(image.Row(y) + 4 * x, 1, 3, f) != 3) throw std::runtime_error("short");
      image.Row(y)[4 * x + 3] = 255;
    }
  }
  std::fclose(f);
  return image;
}

// The processor time this thread has used: steadier than the wall clock on a shared machine.
double CpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Bands of frequency u + v, for scaling a table's steps band by band: luma in seven, chroma
// in four.
int BandOf(int frequency, bool chroma) {
  static constexpr int kLuma[15] = {0, 1, 2, 3, 3, 4, 4, 5, 5, 5, 6, 6, 6, 6, 6};
  static constexpr int kChroma[15] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3};
  return chroma ? kChroma[frequency] : kLuma[frequency];
}

// The default plan at quality q= (and max=1), changed by keys for trying other settings:
// tl=λ (0: rounding); zq=, zb=, zr=, zc=, zn= (dead zones: quiet, busy, busy rise, chroma;
// busy levels); lq=Q and cq=Q (Annex K luma and chroma tables at Q), rl=Q and rc=Q (the
// photo-tuned table at Q for luma and for chroma); lb=G:F and cb=G:F (the luma or chroma
// steps of band G times F; give them after any table key); cp=sharpening passes;
// prog=scan layouts (jpeg_scans.h, by number) separated by ':'; s444=1.
JpegPlan PlanFromKeys(int argc, char** argv) {
  int quality = 75;
  bool max = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "q=", 2) == 0) quality = std::atoi(argv[i] + 2);
    if (std::strcmp(argv[i], "max=1") == 0) max = true;
  }
  JpegPlan plan = PlanJpeg(quality, max);
  for (int i = 0; i < argc; ++i) {
    const char* equals = std::strchr(argv[i], '=');
    if (equals == nullptr) throw std::runtime_error(std::string("not a key: ") + argv[i]);
    const std::string key(argv[i], static_cast<std::size_t>(equals - argv[i]));
    const char* value = equals + 1;
    if (key == "tl") plan.trellis_lambda = std::strtof(value, nullptr);
    if (key == "cp") plan.chroma_sharpening = std::atoi(value);
    if (key == "zq") plan.dead_zones.quiet = std::strtof(value, nullptr);
    if (key == "zb") plan.dead_zones.busy = std::strtof(value, nullptr);
    if (key == "zr") plan.dead_zones.busy_rise = std::strtof(value, nullptr);
    if (key == "zc") plan.dead_zones.chroma = std::strtof(value, nullptr);
    if (key == "zn") plan.dead_zones.busy_levels = std::atoi(value);
    if (key == "lq") plan.luma = ScaleTable(kAnnexKLuma, std::atoi(value));
    if (key == "cq") plan.chroma = ScaleTable(kAnnexKChroma, std::atoi(value));
    if (key == "rl") plan.luma = ScaleTable(kRobidouxTable, std::atoi(value));
    if (key == "rc") plan.chroma = ScaleTable(kRobidouxTable, std::atoi(value));
    if (key == "lb" || key == "cb") {
      QuantTable& table = key == "lb" ? plan.luma : plan.chroma;
      const char* colon = std::strchr(value, ':');
      if (colon == nullptr) throw std::runtime_error(std::string("not G:F: ") + argv[i]);
      const int band = std::atoi(value);
      const double factor = std::strtod(colon + 1, nullptr);
      for (int k = 0; k < 64; ++k)
        if (BandOf((k >> 3) + (k & 7), key == "cb") == band)
          table[k] =
              static_cast<std::uint16_t>(std::clamp(std::lround(table[k] * factor), 1L, 255L));
    }
    if (key == "s444")
      plan.sampling = std::atoi(value) ? ChromaSampling::k444 : ChromaSampling::k420;
    if (key == "prog") {
      plan.scan_layouts.clear();
      for (const char* v = value; *v != '\0';) {
        plan.scan_layouts.push_back(
            static_cast<ScanLayout>(std::strtol(v, const_cast<char**>(&v), 10)));
        if (*v == ':') ++v;
      }
    }
  }
  return plan;
}

int Encode(const std::string& in, const std::string& out, const std::string& variant, int argc,
           char** argv) {
  const Image image = ReadPpm(in);
  std::vector<std::uint8_t> bytes;
  double best = 1e9;
  const int rounds = std::getenv("ROUNDS") ? std::atoi(std::getenv("ROUNDS")) : 3;
  for (int round = 0; round < rounds; ++round) {
    const double start = CpuMilliseconds();
    std::string error;
    bool ok = true;
    if (variant == "libjpeg" || variant == "libjpeg-progressive") {
      // Keys: q=Q (default 75).
      int quality = 75;
      for (int i = 0; i < argc; ++i)
        if (std::strncmp(argv[i], "q=", 2) == 0) quality = std::atoi(argv[i] + 2);
      bytes = [&image, quality, &variant] {
        const std::vector<unsigned char> out =
            bench::ReferenceJpeg(image.Row(0), image.width, image.height, image.Stride(), quality,
                                 variant == "libjpeg-progressive");
        return std::vector<std::uint8_t>(out.begin(), out.end());
      }();
    } else if (variant == "webp" || variant == "avif" || variant == "jxl") {
      const int quality =
          argc > 0 && std::strncmp(argv[0], "q=", 2) == 0 ? std::atoi(argv[0] + 2) : 0;
      const ImageFormat format = variant == "webp"   ? ImageFormat::kWebp
                                 : variant == "avif" ? ImageFormat::kAvif
                                                     : ImageFormat::kJxl;
      ok = EncodeImage(image, format, bytes, error, {quality, false});
    } else if (variant == "default" || variant == "max") {
      ok = EncodeImage(image, ImageFormat::kJpeg, bytes, error, {0, variant == "max"});
    } else {
      ok = EncodeJpeg(image, PlanFromKeys(argc, argv), bytes, error);
    }
    if (!ok) throw std::runtime_error(error);
    const double ms = CpuMilliseconds() - start;
    best = std::min(best, ms);
  }
  testing::WriteBytes(out + ".jpg", bytes);  // whatever the format: the decoder sniffs it
  WritePpm(out + ".ppm", testing::DecodeFile(out + ".jpg"));
  std::printf("%zu %.2f\n", bytes.size(), best);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 5 && std::strcmp(argv[1], "prepare") == 0) {
      const double scale = static_cast<double>(std::strtof(argv[3], nullptr));
      const Image reduced = bench::EngineReduction(argv[2], scale);
      WritePpm(std::string(argv[4]) + ".ppm", reduced);
      const Image original = testing::DecodeFile(argv[2]);
      WritePpm(std::string(argv[4]) + ".ref.ppm",
               bench::RoundedImage(bench::ExactAverage(original, reduced.width, reduced.height),
                                   reduced.width, reduced.height));
      return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "decode") == 0) {
      WritePpm(std::string(argv[3]) + ".ppm", testing::DecodeFile(argv[2]));
      return 0;
    }
    if (argc >= 5 && std::strcmp(argv[1], "encode") == 0)
      return Encode(argv[2], argv[3], argv[4], argc - 5, argv + 5);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "encoder_probe: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: see the comment at the top of encoder_probe.cpp\n");
  return 2;
}
