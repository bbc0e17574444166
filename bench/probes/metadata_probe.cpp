// What bench/metadata_cost.py needs beside the command-line tool, through the engine's own
// metadata layer and libexiv2:
//
//   metadata_probe facts FILE...          one line a file: model, orientation, thumbnail,
//                                          PixelX/YDimension, the sides it decodes to, GPS
//                                          entries, XMP and IPTC entries (tab-separated)
//   metadata_probe time PHOTO OUTPUT N     seconds one carry-over takes (read the photo's
//                                          metadata, fit it, write it into OUTPUT's bytes),
//                                          the median of N
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/codec/image_decoder.h"
#include "image/codec/image_encoder.h"
#include "image/metadata/exiv2_library.h"
#include "image/metadata/photo_metadata.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string ValueOr(const Exiv2::ExifData& exif, const char* key, const char* absent) {
  const auto at = exif.findKey(Exiv2::ExifKey(key));
  return at == exif.end() ? absent : at->toString();
}

int Facts(int count, char** paths) {
  shrinkwell::EnsureExiv2Started();
  for (int i = 0; i < count; ++i) {
    const Bytes bytes = ReadFile(paths[i]);
    std::string error;
    const auto decoder = shrinkwell::OpenImageDecoder(bytes, error);
    const int width = decoder ? decoder->Info().UprightWidth() : 0;
    const int height = decoder ? decoder->Info().UprightHeight() : 0;
    try {
      auto image = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
      image->readMetadata();
      const Exiv2::ExifData& exif = image->exifData();
      const long gps = std::count_if(exif.begin(), exif.end(),
                                     [](const auto& d) { return d.groupName() == "GPSInfo"; });
      const bool thumbnail =
          exif.findKey(Exiv2::ExifKey("Exif.Thumbnail.Compression")) != exif.end();
      std::printf("%s\t%s\t%s\t%d\t%s\t%s\t%d\t%d\t%ld\t%ld\t%ld\n", paths[i],
                  ValueOr(exif, "Exif.Image.Model", "-").c_str(),
                  ValueOr(exif, "Exif.Image.Orientation", "-").c_str(), thumbnail ? 1 : 0,
                  ValueOr(exif, "Exif.Photo.PixelXDimension", "-").c_str(),
                  ValueOr(exif, "Exif.Photo.PixelYDimension", "-").c_str(), width, height, gps,
                  image->xmpData().count(), image->iptcData().count());
    } catch (const Exiv2::AnyError& e) {
      std::printf("%s\terror: %s\n", paths[i], e.what());
    }
  }
  return 0;
}

int Time(const char* photo_path, const char* output_path, int repeats) {
  const Bytes photo = ReadFile(photo_path);
  const Bytes output = ReadFile(output_path);
  std::string error;
  const auto decoder = shrinkwell::OpenImageDecoder(output, error);
  if (!decoder) return std::fprintf(stderr, "%s: %s\n", output_path, error.c_str()), 1;
  const shrinkwell::MetadataTarget target{shrinkwell::SniffFormat(output), decoder->Info().width,
                                          decoder->Info().height, false};
  std::vector<double> seconds;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    shrinkwell::PhotoMetadata metadata;
    Bytes written = output;
    if (!metadata.Read(photo, error) || !metadata.Fit(target, error) ||
        !metadata.WriteInto(written, error)) {
      return std::fprintf(stderr, "%s: %s\n", photo_path, error.c_str()), 1;
    }
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(seconds.begin(), seconds.begin() + repeats / 2, seconds.end());
  std::printf("%.9f\n", seconds[repeats / 2]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "facts") return Facts(argc - 2, argv + 2);
  if (argc == 5 && std::string(argv[1]) == "time")
    return Time(argv[2], argv[3], std::stoi(argv[4]));
  std::fprintf(stderr, "usage: metadata_probe facts FILE... | time PHOTO OUTPUT N\n");
  return 2;
}
