// libjxl reports every failure by a status: nothing jumps or throws through our frames. The
// header is read when the decoder is opened; the pixels go into one buffer at the stored
// orientation (libjxl is told to keep it, as every other decoder delivers stored pixels) and
// are then handed on row by row.
#include "image/codec/jxl_decoder.h"

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <jxl/encode.h>  // JxlColorEncodingSetToSRGB

namespace shrinkwell {
namespace {

bool IsSrgb(const JxlColorEncoding& c) {
  return c.color_space == JXL_COLOR_SPACE_RGB && c.white_point == JXL_WHITE_POINT_D65 &&
         c.primaries == JXL_PRIMARIES_SRGB && c.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

class JxlImageDecoder final : public ImageDecoder {
 public:
  explicit JxlImageDecoder(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Open(std::string& error) {
    decoder_ = JxlDecoderMake(nullptr);
    if (!decoder_ ||
        JxlDecoderSubscribeEvents(decoder_.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING |
                                                      JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetKeepOrientation(decoder_.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder_.get(), bytes_.data(), bytes_.size()) != JXL_DEC_SUCCESS) {
      error = "libjxl could not start";
      return false;
    }
    JxlDecoderCloseInput(decoder_.get());
    for (;;) {
      const JxlDecoderStatus status = JxlDecoderProcessInput(decoder_.get());
      if (status == JXL_DEC_BASIC_INFO) {
        if (!ReadBasicInfo(error)) return false;
      } else if (status == JXL_DEC_COLOR_ENCODING) {
        return ReadColours(error);
      } else {
        error = status == JXL_DEC_NEED_MORE_INPUT ? "truncated JPEG XL header"
                                                  : "damaged JPEG XL header";
        return false;
      }
    }
  }

 protected:
  bool DecodeRows(RowSink& sink, int, int, std::string& error) override {
    const JxlPixelFormat format = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    ByteBuffer pixels;
    for (;;) {
      const JxlDecoderStatus status = JxlDecoderProcessInput(decoder_.get());
      if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
        std::size_t size = 0;
        if (JxlDecoderImageOutBufferSize(decoder_.get(), &format, &size) != JXL_DEC_SUCCESS ||
            size != static_cast<std::size_t>(info_.width) * info_.height * 4) {
          error = "libjxl asks for an output of another size";
          return false;
        }
        pixels.resize(size);
        if (JxlDecoderSetImageOutBuffer(decoder_.get(), &format, pixels.data(), size) !=
            JXL_DEC_SUCCESS) {
          error = "libjxl refused the output buffer";
          return false;
        }
      } else if (status == JXL_DEC_FULL_IMAGE && !pixels.empty()) {
        break;  // the first frame; an animation's others are not needed
      } else {
        error = status == JXL_DEC_NEED_MORE_INPUT ? "truncated JPEG XL file"
                                                  : "damaged JPEG XL file";
        return false;
      }
    }
    decoder_.reset();
    sink.Begin(info_.width, info_.height);
    const std::size_t stride = static_cast<std::size_t>(info_.width) * 4;
    for (int y = 0; y < info_.height; ++y) sink.PushRow(pixels.data() + y * stride);
    return true;
  }

 private:
  bool ReadBasicInfo(std::string& error) {
    JxlBasicInfo basic{};
    if (JxlDecoderGetBasicInfo(decoder_.get(), &basic) != JXL_DEC_SUCCESS) {
      error = "damaged JPEG XL header";
      return false;
    }
    info_.width = static_cast<int>(basic.xsize);
    info_.height = static_cast<int>(basic.ysize);
    if (!WithinPixelLimit(basic.xsize, basic.ysize)) {
      error = "image too large";
      return false;
    }
    if (basic.orientation >= 1 && basic.orientation <= 8) {
      info_.orientation = static_cast<Orientation>(basic.orientation);
    }
    xyb_ = basic.uses_original_profile == JXL_FALSE;
    return true;
  }

  // Lossy files are coded in XYB and libjxl gives them in any colours asked: sRGB. Others
  // come in their own colours, whose profile the decoder then applies.
  bool ReadColours(std::string& error) {
    JxlColorEncoding encoding{};
    const bool encoded = JxlDecoderGetColorAsEncodedProfile(
                             decoder_.get(), nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                             &encoding) == JXL_DEC_SUCCESS;
    if (xyb_) {
      JxlColorEncoding srgb;
      JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
      if (JxlDecoderSetPreferredColorProfile(decoder_.get(), &srgb) == JXL_DEC_SUCCESS) return true;
    }
    if (encoded && IsSrgb(encoding)) return true;
    std::size_t size = 0;
    if (JxlDecoderGetICCProfileSize(decoder_.get(), nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                    &size) != JXL_DEC_SUCCESS ||
        size > kMaxIccBytes) {
      error = "damaged JPEG XL colour profile";
      return false;
    }
    info_.icc_profile.resize(size);
    if (JxlDecoderGetColorAsICCProfile(decoder_.get(), nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                       info_.icc_profile.data(), size) != JXL_DEC_SUCCESS) {
      error = "damaged JPEG XL colour profile";
      return false;
    }
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  JxlDecoderPtr decoder_;
  bool xyb_ = false;
};

}  // namespace

bool LooksLikeJxl(std::span<const std::uint8_t> bytes) {
  const JxlSignature signature = JxlSignatureCheck(bytes.data(), bytes.size());
  return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

std::unique_ptr<ImageDecoder> OpenJxlDecoder(std::span<const std::uint8_t> bytes,
                                             std::string& error) {
  auto decoder = std::make_unique<JxlImageDecoder>(bytes);
  if (!decoder->Open(error)) return nullptr;
  return decoder;
}

}  // namespace shrinkwell
