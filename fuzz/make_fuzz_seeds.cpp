// Writes one small starting file per decoder into <folder>/<format>/ (and for the output
// stamp's target into <folder>/stamp/), made with the engine's own encoders (GIF, which has
// none, from bytes), so that each fuzzer starts past the magic; and photos carrying metadata
// into <folder>/metadata/.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/codec/image_encoder.h"
#include "image/codec/jxl_transcode.h"
#include "image/jpeg_extras/extras_output.h"
#include "image/metadata/jpeg_xmp.h"
#include "image/stamp/output_stamp.h"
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

// Phone photos as the engine writes them: a Motion Photo (video last), an Ultra HDR photo
// with a video (MPF index, gain map, video) and a SEFT trailer holding a video.
void WritePhoneSeeds(const std::filesystem::path& folder, const std::vector<std::uint8_t>& jpeg) {
  namespace sw = shrinkwell;
  const std::vector<std::uint8_t> video = {0,   0,   0,   16,  'f', 't', 'y', 'p',
                                           'm', 'p', '4', '2', 0,   0,   0,   0};
  std::string error;
  // The extras hold a reduced picture (a stereo pair's other eye) and are not copied: made
  // afresh for each seed.
  const auto motion_photo = [&video] {
    sw::CarriedExtras extras;
    extras.xmp.camera = {{"MotionPhoto", "1"}, {"MotionPhotoVersion", "1"}};
    extras.xmp.items = {{"image/jpeg", "Primary", 0, 0, true, true},
                        {"video/mp4", "MotionPhoto", video.size(), 0, true, true}};
    extras.tail = video;
    return extras;
  };
  const sw::CarriedExtras motion = motion_photo();
  std::vector<std::uint8_t> file = jpeg;
  if (sw::FitExtrasHeader(file, motion, error) && sw::AppendExtras(file, motion, {}, error))
    Write(folder, "motion", file);

  sw::CarriedExtras hdr = motion_photo();
  hdr.xmp.gain_map_version = "1.0";
  hdr.xmp.items.insert(hdr.xmp.items.begin() + 1, {"image/jpeg", "GainMap", 0, 0, true, false});
  hdr.primary_attribute = 0x030000;
  hdr.gain_map = jpeg;
  sw::PhoneXmp gain_map_xmp;
  gain_map_xmp.gain_map_version = "1.0";
  if (!sw::InsertJpegXmp(hdr.gain_map, sw::PhoneXmpPacket(gain_map_xmp), "", "", error)) return;
  file = jpeg;
  if (sw::FitExtrasHeader(file, hdr, error) && sw::AppendExtras(file, hdr, {}, error))
    Write(folder, "ultrahdr", file);

  // One block "MotionPhoto_Data" holding the video, its directory and the footer.
  const std::string name = "MotionPhoto_Data";
  std::vector<std::uint8_t> block = {0, 0, 0x30, 0x0a, static_cast<std::uint8_t>(name.size()),
                                     0, 0, 0};
  block.insert(block.end(), name.begin(), name.end());
  block.insert(block.end(), video.begin(), video.end());
  auto le32 = [](std::vector<std::uint8_t>& out, std::size_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  file = jpeg;
  file.insert(file.end(), block.begin(), block.end());
  std::vector<std::uint8_t> directory = {'S', 'E', 'F', 'H'};
  le32(directory, 107), le32(directory, 1);
  directory.insert(directory.end(), {0, 0, 0x30, 0x0a});
  le32(directory, block.size()), le32(directory, block.size());
  file.insert(file.end(), directory.begin(), directory.end());
  le32(file, directory.size());
  file.insert(file.end(), {'S', 'E', 'F', 'T'});
  Write(folder, "seft", file);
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
      {"heif", shrinkwell::ImageFormat::kAvif}, {"jxl", shrinkwell::ImageFormat::kJxl}};
  for (const auto& [name, format] : formats) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!shrinkwell::EncodeImage(image, format, bytes, error)) {
      std::fprintf(stderr, "%s: %s\n", name, error.c_str());
      continue;
    }
    Write(root / name, std::to_string(static_cast<int>(format)), bytes);
    if (format == shrinkwell::ImageFormat::kJpeg) {
      WritePhoneSeeds(root / "phone", bytes);
      std::vector<std::uint8_t> kept;  // a JPEG kept whole, which rebuilds
      if (shrinkwell::TranscodeJpegToJxl(bytes, kept, error) == shrinkwell::TranscodeResult::kDone) {
        Write(root / "jxl", "kept-jpeg", kept);
      }
    }
    // The stamp's target starts from every written format, with and without a stamp.
    Write(root / "stamp", std::to_string(static_cast<int>(format)), bytes);
    const shrinkwell::OutputStamp stamp{13, 11, 1000, 1700000000, 5, {.m_fScale = 0.5f}, 6, 5};
    if (shrinkwell::StampOutput(bytes, format, stamp, error)) {
      Write(root / "stamp", std::to_string(static_cast<int>(format)) + "-stamped", bytes);
    }
  }
  // A 2 × 2 GIF89a with a four-colour table.
  Write(root / "gif", "2x2", {'G', 'I', 'F', '8', '9', 'a', 2,   0, 2, 0,    0x81, 0,    0, 0,
                              0,   0,   255, 0,   0,   0,   255, 0, 0, 0,    255,  0x2C, 0, 0,
                              0,   0,   2,   0,   2,   0,   0,   2, 3, 0x84, 0x1D, 0x05, 0, 0x3B});
  shrinkwell::WriteMetadataSeeds(root / "metadata");
  return 0;
}
