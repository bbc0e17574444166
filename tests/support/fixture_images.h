// Test fixtures made in code: temporary folders, images with a known pattern, and the
// files of every JPEG and PNG variant the decoders must read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "image/image.h"

namespace shrinkwell {
class ImageDecoder;  // image/codec/image_decoder.h
}  // namespace shrinkwell

namespace shrinkwell::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A smooth pattern that differs in every channel and in both directions.
Image MakePattern(int width, int height, int seed = 0);
// A generated photograph: a smooth sky, textured ground with seeded grain, a sharp-edged
// saturated disc and thin dark posts (fixture_scene.cpp).
Image MakeScene(int width, int height, int seed = 1);
// Every pixel the same colour.
Image MakeConstant(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// kScanPerComponent: sequential, each colour component in a scan of its own. The
// arithmetic kinds are sequential (SOF9) and progressive (SOF10) with arithmetic coding.
enum class JpegKind {
  kBaseline,
  kProgressive,
  kGray,
  kCmyk,
  kScanPerComponent,
  kArithmetic,
  kArithmeticProgressive
};
std::vector<std::uint8_t> JpegBytes(const Image& image, JpegKind kind = JpegKind::kBaseline,
                                    int quality = 90);
// The same JPEG with an EXIF block carrying `orientation` (1..8) right after its SOI.
std::vector<std::uint8_t> WithExifOrientation(const std::vector<std::uint8_t>& jpeg,
                                              int orientation);

struct PngKind {
  int color_type;  // PNG_COLOR_TYPE_*
  int bit_depth;
  bool interlaced = false;
};
std::vector<std::uint8_t> PngBytes(const Image& image, PngKind kind);

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// A file of one byte, for walks that only look at names.
void Touch(const std::string& path);
std::vector<std::uint8_t> ReadBytes(const std::string& path);

// The largest difference over R, G, B of any pixel; 256 when the sizes differ.
int MaxDifference(const Image& a, const Image& b);
// The mean absolute difference over R, G, B; 256 when the sizes differ.
double MeanDifference(const Image& a, const Image& b);

// Decodes with the engine's decoder, whole and at full size (orientation not applied); on
// failure the image is empty and `error` says why.
Image DecodeBytes(const std::vector<std::uint8_t>& bytes, std::string& error);
// Decodes every row `decoder` gives, at full size (orientation not applied), for a test of
// one format's decoder; the image is empty, with `error` saying why, when it does not
// decode or `decoder` is null.
Image ReadAllRows(ImageDecoder* decoder, std::string& error);
// The same for a file; throws when it does not decode.
Image DecodeFile(const std::string& path);

}  // namespace shrinkwell::testing
