#include "image/codec/jxl_encoder.h"

#include <jxl/encode.h>
#include <jxl/encode_cxx.h>

#include "image/codec/image_encoder.h"
#include "image/codec/jxl_output.h"

namespace shrinkwell {
namespace {

// The rows as RGB, three bytes a pixel: libjxl takes a fourth channel only as alpha.
ByteBuffer PackedRgb(const Image& image) {
  ByteBuffer rgb(static_cast<std::size_t>(image.width) * image.height * 3);
  std::uint8_t* to = rgb.data();
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* from = image.Row(y);
    for (int x = 0; x < image.width; ++x, from += kBytesPerPixel, to += 3) {
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
  }
  return rgb;
}

bool SetImage(JxlEncoder* encoder, const Image& image) {
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = static_cast<std::uint32_t>(image.width);
  info.ysize = static_cast<std::uint32_t>(image.height);
  info.bits_per_sample = 8;
  info.num_color_channels = 3;
  info.uses_original_profile = JXL_FALSE;  // XYB: the lossy mode
  JxlColorEncoding srgb;
  JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
  return JxlEncoderSetBasicInfo(encoder, &info) == JXL_ENC_SUCCESS &&
         JxlEncoderSetColorEncoding(encoder, &srgb) == JXL_ENC_SUCCESS;
}

// EXIF goes into its box after the four bytes that give the TIFF header's offset (0).
bool AddMetadataBoxes(JxlEncoder* encoder, const EmbeddedMetadata& metadata) {
  if (!metadata.exif.empty()) {
    std::vector<std::uint8_t> box(4, 0);
    box.insert(box.end(), metadata.exif.begin(), metadata.exif.end());
    if (JxlEncoderAddBox(encoder, "Exif", box.data(), box.size(), JXL_FALSE) != JXL_ENC_SUCCESS) {
      return false;
    }
  }
  if (!metadata.xmp.empty() &&
      JxlEncoderAddBox(encoder, "xml ", reinterpret_cast<const std::uint8_t*>(metadata.xmp.data()),
                       metadata.xmp.size(), JXL_FALSE) != JXL_ENC_SUCCESS) {
    return false;
  }
  return true;
}

}  // namespace

float JxlDistanceForQuality(int quality) {
  const double q = quality;
  if (quality >= 30) return static_cast<float>(0.1 + (100 - q) * 0.09);
  return static_cast<float>(53.0 / 3000.0 * q * q - 23.0 / 20.0 * q + 25.0);
}

bool EncodeJxl(const Image& image, int quality, bool max_effort, std::vector<std::uint8_t>& out,
               std::string& error, const EmbeddedMetadata* metadata) {
  if (image.width <= 0 || image.height <= 0) {
    error = "image size beyond what JPEG XL can hold";
    return false;
  }
  const JxlEncoderPtr encoder = JxlEncoderMake(nullptr);
  if (!encoder) {
    error = "out of memory";
    return false;
  }
  const bool boxes = metadata != nullptr;
  JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
  if (frame == nullptr || JxlEncoderUseContainer(encoder.get(), JXL_TRUE) != JXL_ENC_SUCCESS ||
      (boxes && JxlEncoderUseBoxes(encoder.get()) != JXL_ENC_SUCCESS) ||
      !SetImage(encoder.get(), image) ||
      JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_EFFORT,
                                       max_effort ? kJxlMaxEffort : kJxlDefaultEffort) !=
          JXL_ENC_SUCCESS ||
      JxlEncoderSetFrameDistance(
          frame, JxlDistanceForQuality(quality > 0 ? quality : kJxlDefaultQuality)) !=
          JXL_ENC_SUCCESS) {
    error = "libjxl refused the encoder's settings";
    return false;
  }
  if (boxes) {
    if (!AddMetadataBoxes(encoder.get(), *metadata)) {
      error = "libjxl refused the metadata boxes";
      return false;
    }
    JxlEncoderCloseBoxes(encoder.get());
  }
  const ByteBuffer rgb = PackedRgb(image);
  const JxlPixelFormat format = {3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  if (JxlEncoderAddImageFrame(frame, &format, rgb.data(), rgb.size()) != JXL_ENC_SUCCESS) {
    error = JxlEncoderGetError(encoder.get()) == JXL_ENC_ERR_OOM ? "out of memory"
                                                                 : "JPEG XL encoding failed";
    return false;
  }
  JxlEncoderCloseInput(encoder.get());
  return DrainJxlEncoder(encoder.get(), out, error);
}

}  // namespace shrinkwell
