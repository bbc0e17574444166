#include "image/decode_memory.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "image/codec/image_decoder.h"
#include "image/decode_bounds.h"
#include "image/decode_memory_formats.h"

namespace shrinkwell {
namespace {

constexpr std::size_t kHeadBytes = 64 * 1024;

// The worst case: the largest image the file may declare, held the costliest way.
DecodeMemory Worst(ImageFormat format, std::uint64_t file_bytes) {
  DecodeMemory memory;
  memory.pixels = LargestImage(format, file_bytes);
  memory.decoder_bytes = WorstDecoderBytes(format, memory.pixels) + kDecoderStateBytes;
  return memory;
}

std::optional<DecodeMemory> ReadHeader(ImageFormat format, const FileBytes& file, Head head) {
  switch (format) {
    case ImageFormat::kJpeg:
      return JpegDecodeMemory(file, head);
    case ImageFormat::kPng:
      return PngDecodeMemory(head);
    case ImageFormat::kWebp:
      return WebpDecodeMemory(file, head);
    case ImageFormat::kTiff:
      return TiffDecodeMemory(file, head);
    case ImageFormat::kGif:
      return GifDecodeMemory(head);
    case ImageFormat::kBmp:
      return BmpDecodeMemory(head);
    case ImageFormat::kHeif:
    case ImageFormat::kAvif:
      return HeifDecodeMemory(file, head);
    case ImageFormat::kJxl:
      return JxlDecodeMemory(head);
    case ImageFormat::kUnknown:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::size_t MemoryFileBytes::Read(std::uint64_t offset, std::span<std::uint8_t> out) const {
  if (offset >= bytes_.size() || out.empty()) return 0;  // memcpy takes no null pointer
  const std::size_t n = std::min<std::uint64_t>(out.size(), bytes_.size() - offset);
  std::memcpy(out.data(), bytes_.data() + offset, n);
  return n;
}

DecodeMemory EstimateDecodeMemory(const FileBytes& file) {
  std::array<std::uint8_t, kHeadBytes> buffer;
  const Head head(buffer.data(), file.Read(0, buffer));
  // No decoder opens a file of no format we know: it costs nothing.
  const ImageFormat format = SniffFormat(head);
  if (format == ImageFormat::kUnknown) return {};
  // A header whose sides include a 0 gives no size either: the worst case counts.
  const std::optional<DecodeMemory> read = ReadHeader(format, file, head);
  return read && read->width > 0 && read->height > 0 ? *read : Worst(format, file.Size());
}

DecodeMemory EstimateDecodeMemory(std::span<const std::uint8_t> bytes) {
  return EstimateDecodeMemory(MemoryFileBytes(bytes));
}

DecodeMemory ReadMemory(std::uint64_t width, std::uint64_t height, std::uint64_t decoder_bytes) {
  DecodeMemory memory;
  memory.known = true;
  memory.width = static_cast<int>(width);
  memory.height = static_cast<int>(height);
  memory.pixels = width * height;
  memory.decoder_bytes = decoder_bytes + kDecoderStateBytes;
  return memory;
}

std::uint64_t WorstDecoderBytes(ImageFormat format, std::uint64_t pixels) {
  switch (format) {
    case ImageFormat::kJpeg:
      return JpegWorstBytes(pixels);
    case ImageFormat::kPng:
      return PngWorstBytes(pixels);
    case ImageFormat::kWebp:
      return WebpWorstBytes(pixels);
    case ImageFormat::kTiff:
      return TiffWorstBytes(pixels);
    case ImageFormat::kGif:
      return GifWorstBytes(pixels);
    case ImageFormat::kBmp:
      return BmpWorstBytes(pixels);
    case ImageFormat::kHeif:
    case ImageFormat::kAvif:
      return HeifWorstBytes(pixels);
    case ImageFormat::kJxl:
      return JxlWorstBytes(pixels);
    case ImageFormat::kUnknown:
      break;
  }
  return 0;
}

std::uint64_t LargestImage(ImageFormat format, std::uint64_t file_bytes) {
  // Every image past kAlwaysPlausiblePixels brings a byte for every kMaxPixelsPerByte pixels
  // (arithmetic-coded JPEGs too); a Huffman-coded JPEG a bit for every block of 64 pixels;
  // a PNG's Deflate data a byte for 1032 bytes of rows of at least a bit a pixel.
  std::uint64_t largest = std::max(kAlwaysPlausiblePixels, file_bytes * kMaxPixelsPerByte);
  if (format == ImageFormat::kJpeg) largest = std::max(largest, (file_bytes + 1) * 8 * 64);
  if (format == ImageFormat::kPng) largest = (file_bytes + 1) * 1032 * 8;
  largest = std::min<std::uint64_t>(largest, kMaxPixels);
  if (format == ImageFormat::kWebp) largest = std::min<std::uint64_t>(largest, 16383u * 16383u);
  return largest;
}

}  // namespace shrinkwell
