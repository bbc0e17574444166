// How much memory decoding an image will take, read from its file's header before it is
// decoded, so that a batch can keep the photos it decodes at once within a memory budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace shrinkwell {

// What the estimate may read of a file: its size, and bytes at offsets it chooses. It reads
// the first 64 KiB, and beyond them only the few small pieces a format's header is made of
// (a JPEG's segment headers, a TIFF's first directory, a HEIF's item properties).
class FileBytes {
 public:
  virtual ~FileBytes() = default;
  virtual std::uint64_t Size() const = 0;
  // Fills `out` from `offset` as far as the file goes; answers how many bytes it read (fewer
  // at the end of the file, 0 when it cannot be read).
  virtual std::size_t Read(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
};

// A file held whole in memory.
class MemoryFileBytes final : public FileBytes {
 public:
  explicit MemoryFileBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::size_t Read(std::uint64_t offset, std::span<std::uint8_t> out) const override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// What every decoder holds whatever the image's size (its tables, its codec's state, a few
// rows), counted in every estimate's decoder_bytes.
inline constexpr std::uint64_t kDecoderStateBytes = std::uint64_t{1} << 20;

struct DecodeMemory {
  // True: read from the header. False: the header does not give the image's size, or lies
  // where the estimate does not read, and the figures below are the worst case the decoder
  // of the file's format allows for a file of its size (the largest image it does not
  // refuse at once, see decode_bounds.h, held the costliest way); or the file is of no
  // format we decode, which is refused before anything is taken (all figures 0).
  bool known = false;
  int width = 0;  // as stored; 0 when not known
  int height = 0;
  std::uint64_t pixels = 0;  // width × height, or the worst case's
  // What the decoder holds besides the file and the reduced image: a progressive (or
  // otherwise multi-scan) JPEG keeps every DCT coefficient of the whole image, whatever
  // size it is decoded at, where a sequential JPEG streams a few rows; the other formats
  // decode the whole image into a buffer of their own, and their libraries add working
  // buffers of their own (see each format's figures beside its header reader), and every
  // decoder kDecoderStateBytes.
  std::uint64_t decoder_bytes = 0;
  // A JPEG stereo pair's other eye (its MPF index lists a picture of type "disparity"): its
  // pixels as stored, for it is reduced and held beside the photo's; 0 when there is none
  // or its header cannot be read. decoder_bytes is then the larger of the two pictures'.
  std::uint64_t other_eye_pixels = 0;
};

DecodeMemory EstimateDecodeMemory(const FileBytes& file);
// `bytes` is the whole file (a shorter span is a file cut short).
DecodeMemory EstimateDecodeMemory(std::span<const std::uint8_t> bytes);

}  // namespace shrinkwell
