// JPEG XL: what libjxl and our decoder hold, from the sizes in the codestream's header, which
// libjxl reads from the file's first bytes (the container's boxes before the codestream
// included).
#include <jxl/decode.h>
#include <jxl/decode_cxx.h>

#include <limits>

#include "image/decode_memory_formats.h"

namespace shrinkwell {

// Our decoder takes the whole image at 4 bytes a pixel; libjxl 0.7 (one thread) adds what
// bench/jxl_decode_memory.py measured on 12 and 48 MP files: a still picture renders group by
// group straight into that buffer (3 to 6 bytes a pixel beyond it for VarDCT, lossless and a
// recompressed JPEG; 14 for lossy modular, whose channels it holds whole as 32-bit integers).
// An extra channel takes a lossy picture off that path: its frame is held whole as 32-bit
// float planes, 35 bytes a pixel in all with an alpha. An animation's frame is also kept
// whole for blending the next and as a reference: 63 bytes a pixel for a lossy RGBA one.
// Counted: 32 bytes a pixel for the colour, 8 more for each extra channel, and all twice for
// an animation.
namespace {

constexpr std::uint64_t kJxlColourBytesPerPixel = 32;
constexpr std::uint64_t kJxlExtraChannelBytesPerPixel = 8;
constexpr std::uint64_t kJxlAnimationFactor = 2;

// A header's sides may reach 2^30 each: a product past 64 bits counts as all there is.
std::uint64_t JxlHeaderBytes(std::uint64_t pixels, std::uint64_t extra_channels,
                             bool animation) {
  const std::uint64_t per_pixel =
      (kJxlColourBytesPerPixel + extra_channels * kJxlExtraChannelBytesPerPixel) *
      (animation ? kJxlAnimationFactor : 1);
  if (pixels > std::numeric_limits<std::uint64_t>::max() / per_pixel) {
    return std::numeric_limits<std::uint64_t>::max() - kDecoderStateBytes;
  }
  return pixels * per_pixel;
}

}  // namespace

// An animation with an alpha: a header that gives no size may declare anything up to it; more
// extra channels than one are counted from a header that gives them.
std::uint64_t JxlWorstBytes(std::uint64_t pixels) { return JxlHeaderBytes(pixels, 1, true); }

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
  return ReadMemory(info.xsize, info.ysize,
                    JxlHeaderBytes(pixels, info.num_extra_channels, info.have_animation != 0));
}

}  // namespace shrinkwell
