// The physical limit of a JPEG shrink on this machine: only decode each photo at the
// reduced DCT scale that still leaves both sides at or above the target size, and encode
// that at quality 75 with optimised Huffman tables. Two threads, one process, no resample, nothing
// else.
//
//   limit_probe SCALE OUTDIR PHOTO...
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>  // after <cstdio>: it uses FILE and size_t

#include "reference_jpeg.h"

namespace {

std::vector<unsigned char> ReadWhole(const char* path) {
  std::vector<unsigned char> bytes;
  if (FILE* f = std::fopen(path, "rb")) {
    unsigned char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
      bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  return bytes;
}

void Probe(const char* path, float scale, const std::string& out_dir) {
  const std::vector<unsigned char> bytes = ReadWhole(path);
  jpeg_decompress_struct d{};
  jpeg_error_mgr derr{};
  d.err = jpeg_std_error(&derr);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, bytes.data(), bytes.size());
  jpeg_read_header(&d, TRUE);
  const long tw = static_cast<long>(d.image_width * static_cast<double>(scale));
  const long th = static_cast<long>(d.image_height * static_cast<double>(scale));
  unsigned num = 8;
  for (unsigned m = 1; m < 8; ++m) {
    if ((d.image_width * m + 7) / 8 >= tw && (d.image_height * m + 7) / 8 >= th) {
      num = m;
      break;
    }
  }
  d.scale_num = num;
  d.scale_denom = 8;
  d.out_color_space = JCS_EXT_RGBX;
  jpeg_start_decompress(&d);
  const size_t stride = static_cast<size_t>(d.output_width) * 4;
  std::vector<unsigned char> pixels(stride * d.output_height);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = pixels.data() + d.output_scanline * stride;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);

  const std::vector<unsigned char> out = shrinkwell::bench::ReferenceJpeg(
      pixels.data(), static_cast<int>(d.output_width), static_cast<int>(d.output_height), stride);
  const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
  if (FILE* f = std::fopen((out_dir + "/" + name).c_str(), "wb")) {
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
  }
  jpeg_destroy_decompress(&d);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: limit_probe SCALE OUTDIR PHOTO...\n");
    return 2;
  }
  const float scale = std::strtof(argv[1], nullptr);
  const std::string out_dir = argv[2];
  std::atomic<int> next{3};
  auto worker = [&] {
    for (int i; (i = next++) < argc;) Probe(argv[i], scale, out_dir);
  };
  std::thread a(worker), b(worker);
  a.join();
  b.join();
  return 0;
}
