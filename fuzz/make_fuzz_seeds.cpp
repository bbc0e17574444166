// Writes one small starting file per decoder into <folder>/<format>/ (and for the output
// marker's target into <folder>/marker/), made with the engine's own encoders (GIF, which has
// none, from bytes), so that each fuzzer starts past the magic; and photos carrying metadata
// into <folder>/metadata/.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/codec/image_encoder.h"
#include "image/marker/output_marker.h"
#include "metadata_seeds.h"

// x265 keeps one allocation to the end of the process; it is not ours to free.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

void Write(const std::filesystem::path& folder, const std::string& name,
           const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  shrinkwell::Image image(13, 11);
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<std::uint8_t>(i * 7);
  const std::pair<const char*, shrinkwell::ImageFormat> formats[] = {
      {"jpeg", shrinkwell::ImageFormat::kJpeg}, {"png", shrinkwell::ImageFormat::kPng},
      {"webp", shrinkwell::ImageFormat::kWebp}, {"tiff", shrinkwell::ImageFormat::kTiff},
      {"bmp", shrinkwell::ImageFormat::kBmp},   {"heif", shrinkwell::ImageFormat::kHeif},
      {"heif", shrinkwell::ImageFormat::kAvif}};
  for (const auto& [name, format] : formats) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!shrinkwell::EncodeImage(image, format, bytes, error)) {
      std::fprintf(stderr, "%s: %s\n", name, error.c_str());
      continue;
    }
    Write(root / name, std::to_string(static_cast<int>(format)), bytes);
    // The marker's target starts from every written format, with and without a marker.
    Write(root / "marker", std::to_string(static_cast<int>(format)), bytes);
    const shrinkwell::OutputMarker marker{13, 11, 1000, 1700000000, 5, 0.5f, 6, 5};
    if (shrinkwell::StampOutputMarker(bytes, format, marker, error)) {
      Write(root / "marker", std::to_string(static_cast<int>(format)) + "-stamped", bytes);
    }
  }
  // A 2 × 2 GIF89a with a four-colour table.
  Write(root / "gif", "2x2", {'G', 'I', 'F', '8', '9', 'a', 2,   0, 2, 0,    0x81, 0,    0, 0,
                              0,   0,   255, 0,   0,   0,   255, 0, 0, 0,    255,  0x2C, 0, 0,
                              0,   0,   2,   0,   2,   0,   0,   2, 3, 0x84, 0x1D, 0x05, 0, 0x3B});
  shrinkwell::WriteMetadataSeeds(root / "metadata");
  return 0;
}
