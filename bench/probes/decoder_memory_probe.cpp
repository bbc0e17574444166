// How far each decoder raises the peak resident size above the file it decodes, against the
// estimate that the memory budget counts for it (EstimateDecodeMemory's decoder_bytes): the
// figures behind decode_memory_*.cpp, and the files bench/memory_budget.py runs on.
//
//   decoder_memory_probe WIDTH HEIGHT        every kind of file, generated at that size
//   decoder_memory_probe FILE...             the files given
//   decoder_memory_probe make KIND WIDTH HEIGHT PATH
//
// Each file is decoded in a child process of its own, which holds the file, resets its peak
// resident size, decodes every row at full size into a sink that keeps none, and reports how
// far the peak rose. `make` writes a large file without holding its image: KIND webp (lossy,
// a smooth gradient) or tiff (8-bit RGB in one Deflate strip).
#include <malloc.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_formats.h"
#include "fixture_images.h"
#include "image/codec/image_decoder.h"
#include "image/codec/image_encoder.h"
#include "image/decode_memory.h"

namespace {

using namespace shrinkwell;
using Bytes = std::vector<std::uint8_t>;

long StatusKib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0)
      return std::atol(line.c_str() + std::char_traits<char>::length(field));
  return -1;
}

void Measure(const std::string& name, const Bytes& bytes) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    const DecodeMemory estimate = EstimateDecodeMemory(bytes);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const long before = StatusKib("VmRSS:");
    std::string error;
    auto decoder = OpenImageDecoder(bytes, error);
    DiscardingSink sink;
    if (!decoder || !decoder->ReadRows(sink, 0, 0, error)) {
      std::printf("%-22s %s\n", name.c_str(), error.c_str());
      std::fflush(stdout);
      _exit(1);
    }
    const double rise = (StatusKib("VmHWM:") - before) * 1024.0;
    const double pixels = static_cast<double>(decoder->Info().width) * decoder->Info().height;
    std::printf("%-22s %6d x %-6d %10.1f %12.1f %10.2f %10.2f %8.2f%s\n", name.c_str(),
                decoder->Info().width, decoder->Info().height, rise / 1048576.0,
                estimate.decoder_bytes / 1048576.0, rise / pixels, estimate.decoder_bytes / pixels,
                estimate.decoder_bytes / rise, estimate.decoder_bytes >= rise ? "" : "  UNDER");
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

Bytes Encoded(const Image& image, ImageFormat format) {
  Bytes out;
  std::string error;
  if (!EncodeImage(image, format, out, error)) std::fprintf(stderr, "%s\n", error.c_str());
  return out;
}

// A lossy WebP of a smooth gradient, coded from its YUV planes straight away.
int MakeWebp(int width, int height, const char* path) {
  WebPConfig config;
  WebPPicture picture;
  if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) return 1;
  config.quality = 10;
  config.method = 0;
  config.segments = 1;         // partition 0 holds every macroblock's modes: keep it small
  config.partition_limit = 100;
  picture.width = width;
  picture.height = height;
  if (!WebPPictureAlloc(&picture)) return 1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.y[static_cast<std::size_t>(y) * picture.y_stride + x] =
          static_cast<std::uint8_t>((x / 64 + y / 64) & 0xFF);
  for (int y = 0; y < (height + 1) / 2; ++y) {
    std::memset(picture.u + static_cast<std::size_t>(y) * picture.uv_stride, 128, picture.uv_stride);
    std::memset(picture.v + static_cast<std::size_t>(y) * picture.uv_stride, 128, picture.uv_stride);
  }
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  const bool ok = WebPEncode(&config, &picture);
  if (!ok) std::fprintf(stderr, "WebP encoder error %d\n", picture.error_code);
  WebPPictureFree(&picture);
  if (ok) testing::WriteBytes(path, Bytes(writer.mem, writer.mem + writer.size));
  WebPMemoryWriterClear(&writer);
  return ok ? 0 : 1;
}

// 8-bit RGB in a single Deflate strip, written row by row.
int MakeTiff(int width, int height, const char* path) {
  TIFF* tiff = TIFFOpen(path, "w");
  if (tiff == nullptr) return 1;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  bool ok = true;
  for (int y = 0; y < height && ok; ++y) {
    for (int x = 0; x < width; ++x) row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = (x / 64 + y / 64) & 0xFF;
    ok = TIFFWriteScanline(tiff, row.data(), y, 0) >= 0;
  }
  TIFFClose(tiff);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Every large buffer is mapped afresh, never taken from memory the heap kept resident
  // after the fixtures were made: glibc would otherwise raise this threshold as they are freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  if (argc == 6 && std::strcmp(argv[1], "make") == 0) {
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    if (std::strcmp(argv[2], "webp") == 0) return MakeWebp(width, height, argv[5]);
    if (std::strcmp(argv[2], "tiff") == 0) return MakeTiff(width, height, argv[5]);
    std::fprintf(stderr, "decoder_memory_probe: unknown kind %s\n", argv[2]);
    return 2;
  }
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: decoder_memory_probe WIDTH HEIGHT | FILE... | make KIND W H PATH\n");
    return 2;
  }
  std::printf("%-22s %15s %10s %12s %10s %10s %8s\n", "file", "sides", "rise MiB", "estimate MiB",
              "rise B/px", "est. B/px", "est/rise");
  const bool generated = argc == 3 && std::atoi(argv[1]) > 0 && std::atoi(argv[2]) > 0;
  if (!generated) {
    for (int i = 1; i < argc; ++i) Measure(argv[i], testing::ReadBytes(argv[i]));
    return 0;
  }
  using namespace testing;
  const Image image = MakeScene(std::atoi(argv[1]), std::atoi(argv[2]));
  const Image other = MakeScene(image.width, image.height, 2);
  Measure("jpeg baseline", JpegBytes(image, JpegKind::kBaseline));
  Measure("jpeg progressive", JpegBytes(image, JpegKind::kProgressive));
  Measure("png 8", PngBytes(image, {2, 8}));
  Measure("png 16", PngBytes(image, {2, 16}));
  Measure("webp lossy", Encoded(image, ImageFormat::kWebp));
  Measure("webp lossless", WebpBytes(image));
  Measure("webp animation", AnimatedWebpBytes(image, other));
  Measure("tiff rgb8 (encoder)", Encoded(image, ImageFormat::kTiff));
  Measure("tiff rgb16 strips", TiffBytes(image, TiffKind::kRgb16));
  Measure("tiff palette8", TiffBytes(image, TiffKind::kPalette8));
  Measure("tiff cmyk8 tiled", TiffBytes(image, TiffKind::kCmyk8Tiled));
  Measure("tiff cmyk16", TiffBytes(image, TiffKind::kCmyk16));
  Measure("gif", GifBytes(image, false));
  Measure("gif interlaced", GifBytes(image, true));
  Measure("bmp rgb24", BmpBytes(image, BmpKind::kRgb24TopDown));
  Measure("bmp rle8", BmpBytes(image, BmpKind::kRle8));
  Measure("heic", Encoded(image, ImageFormat::kHeif));
  Measure("avif", Encoded(image, ImageFormat::kAvif));
  return 0;
}
