// WebP, GIF and BMP: what libwebp, giflib and our BMP reader hold, from the first chunks of
// a RIFF file, a GIF's screen and first image descriptor, a BMP's header.
#include <algorithm>
#include <array>
#include <cstring>

#include "image/decode_memory_formats.h"

namespace shrinkwell {
namespace {

// Rows of samples libwebp's lossy decoder caches and upsamples, per pixel of a row: a
// generous bound on its 24 luma rows and their chroma.
constexpr std::uint64_t kWebpRowBytes = 256;
constexpr int kMaxWebpChunks = 64;

bool Is(const std::uint8_t* fourcc, const char* name) { return std::memcmp(fourcc, name, 4) == 0; }

// Our decoder decodes a still image whole into 4 bytes a pixel; besides that, libwebp's
// lossy decoder holds a few rows, its alpha plane one byte a pixel and a compressed alpha
// plane up to 4 more while it is decoded; its lossless decoder holds the whole image at 4
// bytes a pixel and its transforms' and entropy image's data (a quarter of a byte a pixel
// each at most). An animation's first frame is composed by WebPAnimDecoder on two
// canvases of 4 bytes a pixel, the frame itself decoded as a still image would be into it.
enum class WebpKind { kLossy, kLossyAlpha, kLossless, kAnimation };

std::uint64_t WebpBytes(WebpKind kind, std::uint64_t width, std::uint64_t height) {
  const std::uint64_t pixels = width * height, rows = width * kWebpRowBytes;
  switch (kind) {
    case WebpKind::kLossy:
      return pixels * 4 + rows;
    case WebpKind::kLossyAlpha:
    case WebpKind::kLossless:
      return pixels * 9 + rows;
    case WebpKind::kAnimation:
      break;
  }
  return pixels * 13 + rows;
}

// A VP8X file's kind, from the chunks after its header: ALPH, then VP8 or VP8L.
std::optional<WebpKind> ExtendedKind(const FileBytes& file) {
  std::uint64_t at = 30;  // past RIFF, WEBP and the VP8X chunk
  bool alpha = false;
  for (int n = 0; n < kMaxWebpChunks; ++n) {
    std::array<std::uint8_t, 8> chunk;
    if (file.Read(at, chunk) < chunk.size()) return std::nullopt;
    if (Is(chunk.data(), "VP8L")) return WebpKind::kLossless;
    if (Is(chunk.data(), "VP8 ")) return alpha ? WebpKind::kLossyAlpha : WebpKind::kLossy;
    alpha |= Is(chunk.data(), "ALPH");
    at += 8 + (std::uint64_t{Le32(&chunk[4])} + 1) / 2 * 2;  // padded to an even size
  }
  return std::nullopt;
}

}  // namespace

std::optional<DecodeMemory> WebpDecodeMemory(const FileBytes& file, Head head) {
  if (head.size() < 30) return std::nullopt;
  const std::uint8_t* chunk = &head[12];
  const std::uint8_t* payload = &head[20];
  std::uint64_t width = 0, height = 0;
  std::optional<WebpKind> kind;
  if (Is(chunk, "VP8 ")) {
    // Frame tag, start code 9D 01 2A, then 14-bit sides (2 scaling bits above them).
    if (payload[3] != 0x9D || payload[4] != 0x01 || payload[5] != 0x2A) return std::nullopt;
    width = Le16(payload + 6) & 0x3FFF;
    height = Le16(payload + 8) & 0x3FFF;
    kind = WebpKind::kLossy;
  } else if (Is(chunk, "VP8L")) {
    // Signature 0x2F, then width - 1 and height - 1 in 14 bits each, least significant first.
    if (payload[0] != 0x2F) return std::nullopt;
    const std::uint32_t bits = Le32(payload + 1);
    width = (bits & 0x3FFF) + 1;
    height = ((bits >> 14) & 0x3FFF) + 1;
    kind = WebpKind::kLossless;
  } else if (Is(chunk, "VP8X")) {
    // Flags, three reserved bytes, then the canvas's width - 1 and height - 1 in 24 bits.
    width = (Le32(payload + 4) & 0xFFFFFF) + 1;
    height = (Le32(payload + 7) & 0xFFFFFF) + 1;
    kind = (payload[0] & 0x02) != 0 ? WebpKind::kAnimation : ExtendedKind(file);
    // A still image whose chunks we cannot find is held the costliest way a still is.
    if (!kind) kind = WebpKind::kLossless;
  }
  if (!kind || width == 0 || height == 0) return std::nullopt;
  return ReadMemory(width, height, WebpBytes(*kind, width, height));
}

std::uint64_t WebpWorstBytes(std::uint64_t pixels) {
  return pixels * 13 + 16383 * kWebpRowBytes;  // an animation, rows of the widest image
}

// Our GIF decoder holds the first frame's colour indices, a byte a pixel, and one row of
// the screen (4 bytes a pixel); the image is the screen, enlarged to take the frame.
std::optional<DecodeMemory> GifDecodeMemory(Head head) {
  if (head.size() < 13) return std::nullopt;
  const std::uint64_t screen_width = Le16(&head[6]), screen_height = Le16(&head[8]);
  std::size_t at = 13;
  if ((head[10] & 0x80) != 0) at += 3u << ((head[10] & 7) + 1);  // the global colour table
  while (at < head.size()) {
    if (head[at] == 0x2C) {  // image descriptor: left, top, width, height
      if (at + 9 > head.size()) return std::nullopt;
      const std::uint64_t left = Le16(&head[at + 1]), top = Le16(&head[at + 3]);
      const std::uint64_t width = Le16(&head[at + 5]), height = Le16(&head[at + 7]);
      const std::uint64_t image_width = std::max(screen_width, left + width);
      const std::uint64_t image_height = std::max(screen_height, top + height);
      // A side of 0 gives no size: the worst case counts, as for a header that says none.
      if (image_width == 0 || image_height == 0) return std::nullopt;
      return ReadMemory(image_width, image_height, width * height + image_width * 4);
    }
    if (head[at] != 0x21 || at + 2 > head.size()) return std::nullopt;
    at += 2;  // introducer, label, then sub-blocks up to an empty one
    while (at < head.size() && head[at] != 0) at += 1 + head[at];
    ++at;
  }
  return std::nullopt;
}

// The frame and a row of the largest screen: both sides of each up to 65535.
std::uint64_t GifWorstBytes(std::uint64_t pixels) { return pixels + 2 * 65535 * 4; }

// Our BMP reader reads rows in place and holds one converted row (4 bytes a pixel); an RLE
// file is first expanded into a byte a pixel.
std::optional<DecodeMemory> BmpDecodeMemory(Head head) {
  if (head.size() < 26) return std::nullopt;
  const std::uint32_t header = Le32(&head[14]);
  std::int64_t width = 0, height = 0;
  std::uint32_t compression = 0;
  if (header == 12) {
    width = Le16(&head[18]);
    height = Le16(&head[20]);
  } else {
    if (head.size() < 34) return std::nullopt;
    width = static_cast<std::int32_t>(Le32(&head[18]));
    height = static_cast<std::int32_t>(Le32(&head[22]));
    compression = Le32(&head[30]);
  }
  height = height < 0 ? -height : height;
  if (width <= 0 || height == 0) return std::nullopt;
  const auto w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
  const bool rle = compression == 1 || compression == 2;
  return ReadMemory(w, h, (rle ? w * h : 0) + w * 4);
}

// A row is at most as wide as the image is large.
std::uint64_t BmpWorstBytes(std::uint64_t pixels) { return pixels * 5; }

}  // namespace shrinkwell
