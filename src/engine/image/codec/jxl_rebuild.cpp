#include "image/codec/jxl_rebuild.h"

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>

#include <algorithm>
#include <optional>

namespace shrinkwell {
namespace {

// The rebuild's output: the bytes written so far and the space handed to libjxl.
class JpegOutput {
 public:
  JpegOutput(JxlDecoder* decoder, std::size_t first, std::size_t max_bytes)
      : decoder_(decoder), max_(max_bytes), bytes_(std::min(first, max_bytes)) {}

  bool Hand() { return JxlDecoderSetJPEGBuffer(decoder_, bytes_.data(), bytes_.size()) == JXL_DEC_SUCCESS; }

  // Takes back the space, keeps what was written and hands a larger one on. False when the
  // rebuild would exceed the limit.
  bool Grow() {
    used_ = bytes_.size() - JxlDecoderReleaseJPEGBuffer(decoder_);
    if (bytes_.size() >= max_) return false;
    bytes_.resize(std::min(max_, std::max<std::size_t>(bytes_.size() * 2, 64 * 1024)));
    return JxlDecoderSetJPEGBuffer(decoder_, bytes_.data() + used_, bytes_.size() - used_) ==
           JXL_DEC_SUCCESS;
  }

  void Finish(std::vector<std::uint8_t>& jpeg) {
    // The space handed last began at used_.
    const std::size_t left = JxlDecoderReleaseJPEGBuffer(decoder_);
    bytes_.resize(bytes_.size() - left);
    jpeg.swap(bytes_);
  }

 private:
  JxlDecoder* decoder_;
  std::size_t max_;
  std::vector<std::uint8_t> bytes_;
  std::size_t used_ = 0;
};

}  // namespace

bool RebuildJpeg(std::span<const std::uint8_t> jxl, std::size_t max_bytes,
                 std::vector<std::uint8_t>& jpeg, std::string& error) {
  const JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
  if (!decoder ||
      JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_JPEG_RECONSTRUCTION | JXL_DEC_FULL_IMAGE) !=
          JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(decoder.get(), jxl.data(), jxl.size()) != JXL_DEC_SUCCESS) {
    error = "libjxl could not start the rebuild";
    return false;
  }
  JxlDecoderCloseInput(decoder.get());
  std::optional<JpegOutput> output;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
    switch (status) {
      case JXL_DEC_JPEG_RECONSTRUCTION:
        // A JPEG is rarely more than 1.3 times its recompressed size; the first space is that.
        output.emplace(decoder.get(), jxl.size() + jxl.size() / 2 + 4096, max_bytes);
        if (!output->Hand()) {
          error = "libjxl refused the rebuild's buffer";
          return false;
        }
        break;
      case JXL_DEC_JPEG_NEED_MORE_OUTPUT:
        if (!output || !output->Grow()) {
          error = "the JPEG it holds would be larger than " + std::to_string(max_bytes) + " bytes";
          return false;
        }
        break;
      case JXL_DEC_FULL_IMAGE:
      case JXL_DEC_SUCCESS:
        if (!output) {
          error = "it holds no JPEG to rebuild";
          return false;
        }
        output->Finish(jpeg);
        return true;
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
        error = "it holds no JPEG to rebuild";
        return false;
      case JXL_DEC_NEED_MORE_INPUT:
        error = "the file is truncated";
        return false;
      default:
        error = "the file is damaged";
        return false;
    }
  }
}

}  // namespace shrinkwell
