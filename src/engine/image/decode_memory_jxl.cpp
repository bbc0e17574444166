// JPEG XL: what libjxl and our decoder hold, from the sizes in the codestream's header, which
// libjxl reads from the file's first bytes (the container's boxes before the codestream
// included).
#include <jxl/decode.h>
#include <jxl/decode_cxx.h>

#include "image/decode_memory_formats.h"

namespace shrinkwell {

// Our decoder takes the whole image at 4 bytes a pixel; libjxl 0.7 holds its frame as three
// planes of 32-bit floats (12 bytes a pixel) and, for a lossy file, as much again for the
// coefficients and the colour transform's rows; an alpha or extra channel 4 more each. 32
// bytes a pixel bounds what decoder_memory_probe measured (about 18 on lossy photographs).
constexpr std::uint64_t kJxlBytesPerPixel = 32;

std::uint64_t JxlWorstBytes(std::uint64_t pixels) { return pixels * kJxlBytesPerPixel; }

std::optional<DecodeMemory> JxlDecodeMemory(Head head) {
  const JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
  if (!decoder || JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(decoder.get(), head.data(), head.size()) != JXL_DEC_SUCCESS) {
    return std::nullopt;
  }
  JxlDecoderCloseInput(decoder.get());
  JxlBasicInfo info{};
  if (JxlDecoderProcessInput(decoder.get()) != JXL_DEC_BASIC_INFO ||
      JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) {
    return std::nullopt;
  }
  const std::uint64_t pixels = std::uint64_t{info.xsize} * info.ysize;
  const std::uint64_t extra = std::uint64_t{info.num_extra_channels} * 4 * pixels;
  return ReadMemory(info.xsize, info.ysize, JxlWorstBytes(pixels) + extra);
}

}  // namespace shrinkwell
