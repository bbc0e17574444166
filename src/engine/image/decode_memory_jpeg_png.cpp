// JPEG and PNG: what libjpeg and our PNG decoder hold, from the frame header and IHDR.
#include <algorithm>
#include <array>

#include "image/decode_memory_formats.h"
#include "image/jpeg/jpeg_frame.h"
#include "image/jpeg/jpeg_markers.h"
#include "image/jpeg/segment_walk.h"
#include "image/jpeg_extras/mpf_index.h"

namespace shrinkwell {
namespace {

// A JPEG's segments are walked up to its first scan, past the first 64 KiB if need be (large
// ICC profiles and XMP come before the frame header), but no further than this many.
constexpr int kMaxJpegSegments = 4096;

std::uint64_t RoundUp(std::uint64_t value, std::uint64_t step) {
  return (value + step - 1) / step * step;
}

// The file as the segment walk reads it.
class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(const FileBytes& file) : file_(file) {}
  std::uint64_t Size() const override { return file_.Size(); }
  bool Read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    return file_.Read(offset, out) == out.size();
  }

 private:
  const FileBytes& file_;
};

// libjpeg keeps every coefficient of the image (2 bytes each, 64 a block, the blocks of each
// component rounded up to its sampling factors) when the file has more than one scan: a
// progressive file, or a sequential one whose first scan does not hold every component.
// Otherwise it holds two rows of blocks of samples.
std::optional<DecodeMemory> FromFrameHeader(const JpegFrame& frame, bool multi_scan) {
  const int width = frame.width, height = frame.height, components = frame.components;
  if (width == 0 || height == 0 || components == 0 ||
      frame.sampling.size() != static_cast<std::size_t>(components)) {
    return std::nullopt;
  }
  int h_max = 1, v_max = 1;
  for (const std::uint8_t sampling : frame.sampling) {
    h_max = std::max(h_max, sampling >> 4);
    v_max = std::max(v_max, sampling & 15);
  }
  std::uint64_t bytes = 0;
  for (const std::uint8_t sampling : frame.sampling) {
    const int h = std::max(1, sampling >> 4), v = std::max(1, sampling & 15);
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

// The picture whose segments begin at `at` (just past its SOI), read up to its first scan.
// With `other_eye`, where the stereo pair's other eye begins, when its MPF index lists one
// (the engine carries that picture alone of the further ones it reduces).
std::optional<DecodeMemory> PictureDecodeMemory(FileByteSource& source, std::uint64_t at,
                                                std::optional<std::uint64_t>* other_eye) {
  JpegSegmentWalk walk(source, at, kMaxJpegSegments);
  bool frame_seen = false;
  std::optional<JpegFrame> frame;  // the first SOFn's, when it gives what the estimate needs
  std::array<std::uint8_t, 0xFFFF> payload;
  while (const auto found = walk.Next()) {
    if (found->marker == jpeg_marker::kEoi) return std::nullopt;  // no picture
    if (found->marker == jpeg_marker::kSos) {
      if (!frame_seen) return std::nullopt;  // image data before any frame header
      std::uint8_t scan_components = 0;
      if (!source.Read(found->payload_begin(), std::span(&scan_components, 1)) || !frame) {
        return std::nullopt;
      }
      const bool every_component = scan_components >= frame->components;
      return FromFrameHeader(*frame, frame->progressive() || !every_component);
    }
    if (jpeg_marker::IsStartOfFrame(found->marker) && !frame_seen) {
      frame_seen = true;
      const auto bytes = std::span(payload.data(), found->payload_size);
      if (!source.Read(found->payload_begin(), bytes)) return std::nullopt;
      frame = ParseJpegFrame(found->marker, bytes);
    }
    if (other_eye != nullptr && !*other_eye && found->marker == jpeg_marker::kApp2) {
      const auto bytes = std::span(payload.data(), found->payload_size);
      if (!source.Read(found->payload_begin(), bytes)) continue;
      const MpfIndex index = ReadMpfSegment(bytes, found->payload_begin() + 4, source.Size());
      for (std::size_t i = 1; i < index.pictures.size() && index.valid; ++i) {
        if ((index.pictures[i].attribute & kMpfTypeMask) != kMpfDisparity) continue;
        *other_eye = index.pictures[i].begin;
        break;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

// A stereo pair's other eye is decoded once the photo's decoder is gone, and reduced beside
// the photo: its pixels count apart, its decoder against the photo's.
std::optional<DecodeMemory> JpegDecodeMemory(const FileBytes& file, Head) {
  FileByteSource source(file);
  std::optional<std::uint64_t> other_eye;
  auto memory = PictureDecodeMemory(source, 2, &other_eye);
  if (!memory || !other_eye) return memory;
  std::array<std::uint8_t, 2> soi{};
  if (!source.Read(*other_eye, soi) || soi[0] != 0xFF || soi[1] != 0xD8) return memory;
  if (const auto eye = PictureDecodeMemory(source, *other_eye + 2, nullptr)) {
    memory->other_eye_pixels = eye->pixels;
    memory->decoder_bytes = std::max(memory->decoder_bytes, eye->decoder_bytes);
  }
  return memory;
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
