// JPEG and PNG: what libjpeg and our PNG decoder hold, from the frame header and IHDR.
#include <algorithm>
#include <array>

#include "image/decode_memory_formats.h"

namespace shrinkwell {
namespace {

// A JPEG's segments are walked up to its first scan, past the first 64 KiB if need be (large
// ICC profiles and XMP come before the frame header), but no further than this many.
constexpr int kMaxJpegSegments = 4096;

bool IsStartOfFrame(int marker) {
  // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::uint64_t RoundUp(std::uint64_t value, std::uint64_t step) {
  return (value + step - 1) / step * step;
}

// libjpeg keeps every coefficient of the image (2 bytes each, 64 a block, the blocks of each
// component rounded up to its sampling factors) when the file has more than one scan: a
// progressive file, or a sequential one whose first scan does not hold every component.
// Otherwise it holds two rows of blocks of samples.
std::optional<DecodeMemory> FromFrameHeader(const std::uint8_t* sof, std::size_t length,
                                            bool multi_scan) {
  if (length < 8) return std::nullopt;
  const int height = Be16(sof + 3), width = Be16(sof + 5), components = sof[7];
  if (width == 0 || height == 0 || components == 0 || length < 8u + 3u * components) {
    return std::nullopt;
  }
  int h_max = 1, v_max = 1;
  for (int c = 0; c < components; ++c) {
    h_max = std::max(h_max, sof[9 + 3 * c] >> 4);
    v_max = std::max(v_max, sof[9 + 3 * c] & 15);
  }
  std::uint64_t bytes = 0;
  for (int c = 0; c < components; ++c) {
    const int h = std::max(1, sof[9 + 3 * c] >> 4), v = std::max(1, sof[9 + 3 * c] & 15);
    const std::uint64_t blocks_wide =
        (static_cast<std::uint64_t>(width) * h + 8u * h_max - 1) / (8u * h_max);
    const std::uint64_t blocks_high =
        (static_cast<std::uint64_t>(height) * v + 8u * v_max - 1) / (8u * v_max);
    if (multi_scan) {
      bytes += RoundUp(blocks_wide, h) * RoundUp(blocks_high, v) * 64 * sizeof(std::int16_t);
    } else {
      bytes += RoundUp(blocks_wide, h) * 8 * 8u * v * 2;  // two block rows of samples
    }
  }
  return ReadMemory(width, height, bytes);
}

}  // namespace

std::optional<DecodeMemory> JpegDecodeMemory(const FileBytes& file, Head) {
  std::uint64_t at = 2;
  std::array<std::uint8_t, 2 + 0xFFFF> segment;
  std::optional<std::array<std::uint8_t, 2 + 0xFFFF>> frame;
  int frame_marker = 0;
  for (int n = 0; n < kMaxJpegSegments; ++n) {
    if (file.Read(at, std::span(segment.data(), 4)) < 4 || segment[0] != 0xFF) return std::nullopt;
    const int marker = segment[1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9) return std::nullopt;  // no picture
    const std::size_t length = Be16(&segment[2]);
    if (length < 2) return std::nullopt;
    if (marker == 0xDA) {
      if (!frame) return std::nullopt;  // image data before any frame header
      if (file.Read(at + 4, std::span(segment.data(), 1)) < 1) return std::nullopt;
      const bool progressive = (frame_marker & 0x03) == 2;  // C2, C6, CA, CE
      const bool every_component = segment[0] >= (*frame)[7];
      return FromFrameHeader(frame->data(), Be16(frame->data()), progressive || !every_component);
    }
    if (IsStartOfFrame(marker) && !frame) {
      frame.emplace();
      if (file.Read(at + 2, std::span(frame->data(), length)) < length) return std::nullopt;
      frame_marker = marker;
    }
    at += 2 + length;
  }
  return std::nullopt;
}

// libjpeg reads up to 10 components; every one may be at full resolution and in a scan of
// its own.
std::uint64_t JpegWorstBytes(std::uint64_t pixels) { return pixels * 10 * 2; }

// PNG decodes whole: 4 bytes a pixel, 8 at 16 bits a sample.
std::optional<DecodeMemory> PngDecodeMemory(Head head) {
  // Signature, then the IHDR chunk: length, type, width, height, bit depth.
  if (head.size() < 33 || Be32(&head[12]) != 0x49484452u) return std::nullopt;
  const std::uint32_t width = Be32(&head[16]), height = Be32(&head[20]);
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
    return std::nullopt;
  }
  const std::uint64_t bytes_per_pixel = head[24] == 16 ? 8 : 4;
  return ReadMemory(width, height, std::uint64_t{width} * height * bytes_per_pixel);
}

std::uint64_t PngWorstBytes(std::uint64_t pixels) { return pixels * 8; }

}  // namespace shrinkwell
