// What each encoder holds besides the image it encodes, per pixel of that image: the
// figures behind encode_memory.cpp.
//
//   encoder_memory_probe WIDTH HEIGHT | PHOTO
//
// The image, a generated photograph of that size or the photo, is made once; each encoder
// then runs in a child process of its own, which inherits it, resets its peak resident size,
// encodes, and reports how far the peak rose above what it held before: the encoder's
// buffers and the output's bytes.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/image_encoder.h"

namespace {

using namespace shrinkwell;

// A line of /proc/self/status, in KiB.
long StatusKib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0)
      return std::atol(line.c_str() + std::char_traits<char>::length(field));
  return -1;
}

struct Encoder {
  const char* name;
  ImageFormat format;
  bool max_effort;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: encoder_memory_probe WIDTH HEIGHT | PHOTO\n");
    return 2;
  }
  const Image image = argc == 3 ? testing::MakeScene(std::atoi(argv[1]), std::atoi(argv[2]))
                                : testing::DecodeFile(argv[1]);
  const int width = image.width, height = image.height;
  const Encoder encoders[] = {
      {"jpeg", ImageFormat::kJpeg, false}, {"jpeg max", ImageFormat::kJpeg, true},
      {"png", ImageFormat::kPng, false},   {"webp", ImageFormat::kWebp, false},
      {"tiff", ImageFormat::kTiff, false}, {"bmp", ImageFormat::kBmp, false},
      {"heif", ImageFormat::kHeif, false}, {"avif", ImageFormat::kAvif, false},
      {"jxl", ImageFormat::kJxl, false},   {"jxl max", ImageFormat::kJxl, true}};
  std::printf("%d x %d\n%-10s %10s %12s %14s\n", width, height, "encoder", "rise MiB", "output MiB",
              "bytes/pixel");
  std::fflush(stdout);
  for (const Encoder& encoder : encoders) {
    const pid_t child = fork();
    if (child == 0) {
      std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
      const long before = StatusKib("VmRSS:");
      std::vector<std::uint8_t> out;
      std::string error;
      if (!EncodeImage(image, encoder.format, out, error, {0, encoder.max_effort, nullptr, true})) {
        std::printf("%-10s %s\n", encoder.name, error.c_str());
        _exit(1);
      }
      const long rise = StatusKib("VmHWM:") - before;
      std::printf("%-10s %10.1f %12.1f %14.2f\n", encoder.name, rise / 1024.0,
                  out.size() / 1048576.0, rise * 1024.0 / (static_cast<double>(width) * height));
      std::fflush(stdout);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
  }
  return 0;
}
