// libFuzzer target: the metadata layer. The data is taken as a photo: whatever EXIF, XMP and
// IPTC it carries is read, fitted to a small output and written into it, in the format the
// data's last byte chooses; and fitted once more as the blocks handed to libheif for a HEIF
// output, which are decoded again. What cannot be read or written must come back as an
// answer; what is written must be a whole image, and the blocks must say orientation 1 and,
// with strip-gps, nothing of the location. A packet the XMP toolkit refuses travels as text:
// with strip-gps, no name in it may be a GPS property.
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_decoder.h"
#include "image/codec/image_encoder.h"
#include "image/metadata/exiv2_library.h"
#include "image/metadata/photo_metadata.h"
#include "image/metadata/xmp_tags.h"

// x265 keeps one allocation to the end of the process; it is not ours to free.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace shrinkwell {
namespace {

constexpr ImageFormat kOutputs[] = {ImageFormat::kJpeg, ImageFormat::kPng, ImageFormat::kWebp,
                                    ImageFormat::kTiff};
constexpr int kWidth = 9, kHeight = 7;

// Each output format's small image, encoded once.
const std::vector<std::uint8_t>& EncodedOutput(ImageFormat format) {
  static const std::map<ImageFormat, std::vector<std::uint8_t>> outputs = [] {
    Image image(kWidth, kHeight);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
      image.pixels[i] = static_cast<std::uint8_t>(i * 5);
    std::map<ImageFormat, std::vector<std::uint8_t>> made;
    for (ImageFormat f : kOutputs) {
      std::string error;
      if (!EncodeImage(image, f, made[f], error)) __builtin_trap();
    }
    return made;
  }();
  return outputs.at(format);
}

void CheckTruthful(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp, bool strip_gps) {
  for (const Exiv2::Exifdatum& datum : exif) {
    if (datum.key() == "Exif.Image.Orientation" && datum.toLong() != 1) __builtin_trap();
    if (strip_gps && datum.groupName() == "GPSInfo") __builtin_trap();
  }
  for (const Exiv2::Xmpdatum& datum : xmp) {
    if (datum.key() == "Xmp.tiff.Orientation" && datum.toString() != "1") __builtin_trap();
    if (strip_gps && datum.key().rfind("Xmp.exif.GPS", 0) == 0) __builtin_trap();
  }
}

// The written file decodes whole. (What exiv2 reads back from it is not checked here: its
// readers have quirks of their own, such as its WebP reader looking for a JPEG segment
// marker anywhere inside the EXIF chunk; the blocks are checked through the HEIF path.)
void CheckWritten(const std::vector<std::uint8_t>& written) {
  std::string error;
  const auto decoder = OpenImageDecoder(written, error);
  TouchingSink sink;
  if (!decoder || !decoder->ReadRows(sink, 0, 0, error) || sink.rows() != kHeight) __builtin_trap();
}

bool StartsWithGps(std::string_view text) {
  return text.size() >= 3 && (text[0] | 32) == 'g' && (text[1] | 32) == 'p' &&
         (text[2] | 32) == 's';
}

// A qualified name (prefix:local) whose local part begins with GPS in any letter case.
bool NamesGps(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon != std::string_view::npos && StartsWithGps(name.substr(colon + 1));
}

// A packet carried as text, with strip-gps: what can be read of it names no GPS property, and
// one that cannot be read does not hold the letters at all.
void CheckTextWithoutGps(const std::string& packet) {
  const auto tags = ScanXmpTags(packet);
  if (!tags) {
    for (std::size_t i = 0; i + 3 <= packet.size(); ++i) {
      if (StartsWithGps(std::string_view(packet).substr(i, 3))) __builtin_trap();
    }
    return;
  }
  for (const XmpTag& tag : *tags) {
    if (NamesGps(tag.name)) __builtin_trap();
    for (const XmpAttribute& attribute : tag.attributes) {
      if (NamesGps(attribute.name)) __builtin_trap();
    }
  }
}

void CheckEmbedded(const EmbeddedMetadata* embedded, bool strip_gps) {
  if (embedded == nullptr) return;
  Exiv2::ExifData exif;
  Exiv2::XmpData xmp;
  try {
    if (!embedded->exif.empty())
      Exiv2::ExifParser::decode(exif, embedded->exif.data(),
                                static_cast<std::uint32_t>(embedded->exif.size()));
    if (!embedded->xmp.empty() && Exiv2::XmpParser::decode(xmp, embedded->xmp) != 0) {
      if (strip_gps) CheckTextWithoutGps(embedded->xmp);
      xmp.clear();
    }
  } catch (const Exiv2::AnyError&) {
    __builtin_trap();
  }
  CheckTruthful(exif, xmp, strip_gps);
}

}  // namespace
}  // namespace shrinkwell

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  shrinkwell::EnsureExiv2Started();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace shrinkwell;
  if (size == 0) return -1;
  const std::span<const std::uint8_t> photo(data, size);
  const std::uint8_t choice = data[size - 1];
  const ImageFormat format = kOutputs[choice % std::size(kOutputs)];
  const bool strip_gps = (choice / std::size(kOutputs)) % 2 == 1;
  std::string error;
  PhotoMetadata for_heif;
  if (!for_heif.Read(photo, error) || for_heif.empty()) return 0;
  if (for_heif.Fit({ImageFormat::kHeif, kWidth, kHeight, strip_gps}, error)) {
    CheckEmbedded(for_heif.Embedded(), strip_gps);
  }
  PhotoMetadata metadata;
  if (!metadata.Read(photo, error)) __builtin_trap();  // it read a moment ago
  if (!metadata.Fit({format, kWidth, kHeight, strip_gps}, error)) return 0;
  std::vector<std::uint8_t> written = EncodedOutput(format);
  if (!metadata.WriteInto(written, error)) {
    if (written != EncodedOutput(format)) __builtin_trap();  // a failure leaves it as it was
    return 0;
  }
  CheckWritten(written);
  return 0;
}
