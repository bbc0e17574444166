#include "fixture_images.h"

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "image/codec/image_decoder.h"

namespace shrinkwell::testing {

TempDir::TempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "shrinkwell-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

Image MakePattern(int width, int height, int seed) {
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = image.Row(y);
    for (int x = 0; x < width; ++x) {
      row[x * 4 + 0] = static_cast<std::uint8_t>((x * 255) / std::max(1, width - 1));
      row[x * 4 + 1] = static_cast<std::uint8_t>((y * 255) / std::max(1, height - 1));
      row[x * 4 + 2] = static_cast<std::uint8_t>((x + y + seed * 37) % 256);
      row[x * 4 + 3] = 255;
    }
  }
  return image;
}

Image MakeConstant(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Image image(width, height);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = r;
    image.pixels[i + 1] = g;
    image.pixels[i + 2] = b;
    image.pixels[i + 3] = 255;
  }
  return image;
}

std::vector<std::uint8_t> JpegBytes(const Image& image, JpegKind kind, int quality) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);  // test fixtures: libjpeg's default exit() on error
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = image.width;
  cinfo.image_height = image.height;
  std::vector<std::uint8_t> row;
  if (kind == JpegKind::kGray) {
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
  } else if (kind == JpegKind::kCmyk) {
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
  } else {
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBX;
  }
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (kind == JpegKind::kProgressive || kind == JpegKind::kArithmeticProgressive) {
    jpeg_simple_progression(&cinfo);
  }
  cinfo.arith_code = kind == JpegKind::kArithmetic || kind == JpegKind::kArithmeticProgressive;
  std::vector<jpeg_scan_info> scans;
  if (kind == JpegKind::kScanPerComponent) {
    for (int c = 0; c < cinfo.num_components; ++c) scans.push_back({1, {c}, 0, 63, 0, 0});
    cinfo.scan_info = scans.data();
    cinfo.num_scans = static_cast<int>(scans.size());
  }
  jpeg_start_compress(&cinfo, TRUE);
  row.resize(static_cast<std::size_t>(image.width) * 4);
  while (cinfo.next_scanline < cinfo.image_height) {
    const std::uint8_t* src = image.Row(static_cast<int>(cinfo.next_scanline));
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = src + x * 4;
      if (kind == JpegKind::kGray) {
        row[x] = static_cast<std::uint8_t>((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8);
      } else if (kind == JpegKind::kCmyk) {
        // Inverted (Adobe) CMYK with no black: stored C = R, M = G, Y = B, K = 255.
        row[x * 4 + 0] = p[0];
        row[x * 4 + 1] = p[1];
        row[x * 4 + 2] = p[2];
        row[x * 4 + 3] = 255;
      } else {
        std::copy(p, p + 4, row.begin() + x * 4);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

std::vector<std::uint8_t> WithExifOrientation(const std::vector<std::uint8_t>& jpeg,
                                              int orientation) {
  // APP1 "Exif\0\0" + little-endian TIFF header + IFD0 with one SHORT entry 0x0112.
  const std::vector<std::uint8_t> tiff = {
      'I',  'I',  42, 0, 8, 0, 0, 0,  // header, IFD0 at 8
      1,    0,                        // one entry
      0x12, 0x01, 3,  0, 1, 0, 0, 0, static_cast<std::uint8_t>(orientation),
      0,    0,    0,  0, 0, 0, 0};  // no next IFD
  std::vector<std::uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  const std::size_t length = app1.size() + 2;
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                         static_cast<std::uint8_t>(length & 0xFF)});
  out.insert(out.end(), app1.begin(), app1.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void Touch(const std::string& path) { WriteBytes(path, {'x'}); }

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

namespace {

class CollectingSink final : public RowSink {
 public:
  void Begin(int width, int height) override { image = Image(width, height); }
  void PushRow(const std::uint8_t* rgbx) noexcept override {
    std::copy(rgbx, rgbx + image.Stride(), image.Row(next++));
  }
  Image image;
  int next = 0;
};

}  // namespace

int MaxDifference(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return 256;
  int worst = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    if (i % 4 != 3) worst = std::max(worst, std::abs(a.pixels[i] - b.pixels[i]));
  }
  return worst;
}

double MeanDifference(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return 256;
  double sum = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    if (i % 4 != 3) sum += std::abs(a.pixels[i] - b.pixels[i]);
  }
  return sum / (3.0 * a.width * a.height);
}

Image ReadAllRows(ImageDecoder* decoder, std::string& error) {
  CollectingSink sink;
  if (decoder == nullptr || !decoder->ReadRows(sink, 0, 0, error) ||
      sink.next != sink.image.height) {
    return {};
  }
  return std::move(sink.image);
}

Image DecodeBytes(const std::vector<std::uint8_t>& bytes, std::string& error) {
  auto decoder = OpenImageDecoder(bytes, error);
  CollectingSink sink;
  if (!decoder || !decoder->ReadRows(sink, 0, 0, error) || sink.next != sink.image.height)
    return {};
  return std::move(sink.image);
}

Image DecodeFile(const std::string& path) {
  std::string error;
  Image image = DecodeBytes(ReadBytes(path), error);
  if (image.width == 0) throw std::runtime_error("cannot decode " + path + ": " + error);
  return image;
}

}  // namespace shrinkwell::testing
