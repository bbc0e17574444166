/*
 * Estimates decoder memory by parsing a few header fields, without running a decoder.
 * EstimateDecodeMemory picks a parser by file signature: the JPEG one walks the marker segments to
 * the frame header and sizes each component from its sampling factors, the PNG one needs just the
 * first chunk. A path that can't finish returns a default DecodeMemory, so a caller must check
 * `known` before using the sizes.
 */
#include "image/decode_memory.h"

#include <algorithm>

namespace shrinkwell {
namespace {

int Be16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }
std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

bool IsStartOfFrame(int marker) {
  // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// `sof` points at the segment's length field, not at its marker, and `length` counts those two
// bytes; the caller has checked that `length` bytes are there.
DecodeMemory FromFrameHeader(const std::uint8_t* sof, std::size_t length, int marker) {
  DecodeMemory memory;
  if (length < 8) return memory;
  const int height = Be16(sof + 3), width = Be16(sof + 5), components = sof[7];
  if (width == 0 || height == 0 || components == 0 || length < 8u + 3u * components) {
    return memory;
  }
  int h_max = 1, v_max = 1;
  for (int c = 0; c < components; ++c) {
    h_max = std::max(h_max, sof[9 + 3 * c] >> 4);
    v_max = std::max(v_max, sof[9 + 3 * c] & 15);
  }
  const bool progressive = (marker & 0x03) == 2;  // C2, C6, CA, CE
  std::uint64_t bytes = 0;
  for (int c = 0; c < components; ++c) {
    const int h = std::max(1, sof[9 + 3 * c] >> 4), v = std::max(1, sof[9 + 3 * c] & 15);
    // Rounds up to whole blocks: width 100 with h = 1 and h_max = 2 gives (100 + 15) / 16 = 7
    // blocks for 50 samples.
    const std::uint64_t blocks_wide =
        (static_cast<std::uint64_t>(width) * h + 8u * h_max - 1) / (8u * h_max);
    const std::uint64_t blocks_high =
        (static_cast<std::uint64_t>(height) * v + 8u * v_max - 1) / (8u * v_max);
    if (progressive) {
      bytes += blocks_wide * blocks_high * 64 * sizeof(std::int16_t);
    } else {
      bytes += blocks_wide * 8 * 8u * v * 2;  // two block rows of samples
    }
  }
  memory.known = true;
  memory.width = width;
  memory.height = height;
  memory.decoder_bytes = bytes;
  return memory;
}

DecodeMemory FromJpeg(std::span<const std::uint8_t> head) {
  std::size_t i = 2;
  while (i + 4 <= head.size()) {
    if (head[i] != 0xFF) return {};
    const int marker = head[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      i += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return {};  // image data before any frame header
    const std::size_t length = static_cast<std::size_t>(Be16(&head[i + 2]));
    if (IsStartOfFrame(marker)) {
      // A frame header cut off by the end of `head` stays unknown, so FromFrameHeader can't read
      // past the span.
      if (i + 2 + length > head.size()) return {};
      return FromFrameHeader(&head[i + 2], length, marker);
    }
    // The length includes its own two bytes but not the marker's. Even a length of 0 moves on by
    // two, so the loop ends.
    i += 2 + length;
  }
  return {};
}

DecodeMemory FromPng(std::span<const std::uint8_t> head) {
  // Signature, then the IHDR chunk: length, type, width, height, bit depth.
  if (head.size() < 33 || Be32(&head[12]) != 0x49484452u) return {};
  DecodeMemory memory;
  const std::uint32_t width = Be32(&head[16]), height = Be32(&head[20]);
  // The upper limit keeps both casts to int below in range.
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return {};
  memory.known = true;
  memory.width = static_cast<int>(width);
  memory.height = static_cast<int>(height);
  // Counts four channels whatever the colour type, at two bytes each for 16-bit samples: 1000 ×
  // 1000 pixels take 8,000,000 bytes, or 4,000,000 at lower depths.
  const std::uint64_t bytes_per_pixel = head[24] == 16 ? 8 : 4;
  memory.decoder_bytes = static_cast<std::uint64_t>(width) * height * bytes_per_pixel;
  return memory;
}

}  // namespace

DecodeMemory EstimateDecodeMemory(std::span<const std::uint8_t> head) {
  static constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
    return FromJpeg(head);
  }
  if (head.size() >= 8 && std::equal(kPngSignature, kPngSignature + 8, head.begin())) {
    return FromPng(head);
  }
  return {};
}

}  // namespace shrinkwell
