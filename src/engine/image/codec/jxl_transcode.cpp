#include "image/codec/jxl_transcode.h"

#include <jxl/encode.h>
#include <jxl/encode_cxx.h>

#include "image/codec/jxl_boxes.h"
#include "image/codec/jxl_output.h"

namespace shrinkwell {
namespace {

// The frame header's marker and sample precision: SOF0 to SOF15 but DHT (C4), JPG (C8) and
// DAC (CC); marker 0 when the segments end before one.
struct FrameKind {
  int marker = 0;
  int precision = 0;
};

FrameKind ReadFrameKind(std::span<const std::uint8_t> jpeg) {
  std::size_t at = 2;
  while (at + 5 <= jpeg.size() && jpeg[at] == 0xFF) {
    const int marker = jpeg[at + 1];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      return {marker, jpeg[at + 4]};
    }
    if (marker == 0xDA) break;
    at += 2 + ((std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3]);
  }
  return {};
}

// Why libjxl would refuse the JPEG, told from its frame header before libjxl is asked (it
// writes its own diagnostics to standard error when it refuses); empty when it may take it.
std::string WhyNotReversible(std::span<const std::uint8_t> jpeg) {
  const FrameKind frame = ReadFrameKind(jpeg);
  const int sof = frame.marker;
  if (sof == 0) return "its frame header cannot be found";
  if (sof >= 0xC9) return "it is arithmetic-coded, which JPEG XL cannot keep exactly";
  if (sof == 0xC3 || sof == 0xC7) return "it is a lossless JPEG, which JPEG XL cannot keep";
  if (sof == 0xC5 || sof == 0xC6) return "it is a hierarchical JPEG, which JPEG XL cannot keep";
  if (frame.precision != 8) {
    return "it has " + std::to_string(frame.precision) +
           "-bit samples, which JPEG XL cannot keep exactly";
  }
  return {};
}

}  // namespace

TranscodeResult TranscodeJpegToJxl(std::span<const std::uint8_t> jpeg,
                                   std::vector<std::uint8_t>& out, std::string& error) {
  error = WhyNotReversible(jpeg);
  if (!error.empty()) return TranscodeResult::kNotReversible;
  const JxlEncoderPtr encoder = JxlEncoderMake(nullptr);
  if (!encoder) {
    error = "out of memory";
    return TranscodeResult::kFailed;
  }
  JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
  if (frame == nullptr || JxlEncoderUseContainer(encoder.get(), JXL_TRUE) != JXL_ENC_SUCCESS ||
      JxlEncoderStoreJPEGMetadata(encoder.get(), JXL_TRUE) != JXL_ENC_SUCCESS ||
      JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_EFFORT,
                                       kJxlTranscodeEffort) != JXL_ENC_SUCCESS) {
    error = "libjxl refused the transcode's settings";
    return TranscodeResult::kFailed;
  }
  // libjxl's reader refuses what it cannot rebuild (a segment it cannot place, too much
  // data after the picture) and what is damaged alike, with one error.
  if (JxlEncoderAddJPEGFrame(frame, jpeg.data(), jpeg.size()) != JXL_ENC_SUCCESS) {
    if (JxlEncoderGetError(encoder.get()) == JXL_ENC_ERR_OOM) {
      error = "out of memory";
      return TranscodeResult::kFailed;
    }
    error = "libjxl cannot keep its exact bytes (it is damaged, or holds a segment or data "
            "after the picture that JPEG XL cannot place)";
    return TranscodeResult::kNotReversible;
  }
  JxlEncoderCloseInput(encoder.get());
  if (!DrainJxlEncoder(encoder.get(), out, error)) return TranscodeResult::kFailed;
  if (!UnpackMetadataBoxes(out, error)) return TranscodeResult::kFailed;
  return TranscodeResult::kDone;
}

}  // namespace shrinkwell
