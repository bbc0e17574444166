// The header readers behind EstimateDecodeMemory, one for each format we decode, and the
// worst case the estimate falls back on when a header does not give the image's size. Each
// reader answers nullopt when the header does not give the size (or lies beyond what it
// reads); `head` is the file's first bytes, already read. What each decoder holds is
// written beside its reader; bench/probes/decoder_memory_probe measures the peak resident
// size of each decoder against these figures.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "image/byte_order.h"
#include "image/decode_memory.h"
#include "image/image.h"

namespace shrinkwell {

using Head = std::span<const std::uint8_t>;

std::optional<DecodeMemory> JpegDecodeMemory(const FileBytes& file, Head head);
std::optional<DecodeMemory> PngDecodeMemory(Head head);
std::optional<DecodeMemory> WebpDecodeMemory(const FileBytes& file, Head head);
std::optional<DecodeMemory> GifDecodeMemory(Head head);
std::optional<DecodeMemory> BmpDecodeMemory(Head head);
std::optional<DecodeMemory> TiffDecodeMemory(const FileBytes& file, Head head);
std::optional<DecodeMemory> HeifDecodeMemory(const FileBytes& file, Head head);
std::optional<DecodeMemory> JxlDecodeMemory(Head head);

// The most a decoder of `format` holds for an image of `pixels` pixels, whatever else its
// header says (sampling, bit depth, strips, animation), and the same for each format.
std::uint64_t WorstDecoderBytes(ImageFormat format, std::uint64_t pixels);
std::uint64_t JpegWorstBytes(std::uint64_t pixels);
std::uint64_t PngWorstBytes(std::uint64_t pixels);
std::uint64_t WebpWorstBytes(std::uint64_t pixels);
std::uint64_t GifWorstBytes(std::uint64_t pixels);
std::uint64_t BmpWorstBytes(std::uint64_t pixels);
std::uint64_t TiffWorstBytes(std::uint64_t pixels);
std::uint64_t HeifWorstBytes(std::uint64_t pixels);
std::uint64_t JxlWorstBytes(std::uint64_t pixels);

// The largest image (in pixels) that a file of `format` and `file_bytes` bytes may declare
// without its decoder refusing it before decoding (see decode_bounds.h and kMaxPixels).
std::uint64_t LargestImage(ImageFormat format, std::uint64_t file_bytes);

// A header's figures; kDecoderStateBytes is added to `decoder_bytes`.
DecodeMemory ReadMemory(std::uint64_t width, std::uint64_t height, std::uint64_t decoder_bytes);

}  // namespace shrinkwell
