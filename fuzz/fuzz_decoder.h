// The body every decoder's libFuzzer target shares: open the data as the format the target
// is for, and decode it whole into a sink that reads every byte it is handed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "image/codec/image_decoder.h"
#include "image/decode_memory.h"

namespace shrinkwell {

// Images the fuzzer may decode: larger ones are valid, but cost it memory, not coverage.
inline constexpr std::int64_t kFuzzMaxPixels = std::int64_t{1} << 22;

class TouchingSink final : public RowSink {
 public:
  void Begin(int width, int) override { width_ = width; }
  void PushRow(const std::uint8_t* rgbx) noexcept override {
    for (int i = 0; i < width_ * 4; ++i) sum_ += rgbx[i];
    ++rows_;
  }
  int rows() const { return rows_; }

 private:
  int width_ = 0, rows_ = 0;
  unsigned sum_ = 0;
};

// `also` names a second format the same decoder reads.
inline int FuzzDecoder(const std::uint8_t* data, std::size_t size, ImageFormat format,
                       ImageFormat also = ImageFormat::kUnknown) {
  const std::span<const std::uint8_t> bytes(data, size);
  const ImageFormat sniffed = SniffFormat(bytes);
  if (sniffed != format && (sniffed != also || also == ImageFormat::kUnknown)) {
    return -1;  // another target's decoder: keep it out of this corpus
  }
  // The batch reads the header of every photo for its memory estimate before decoding it.
  const DecodeMemory estimate =
      EstimateDecodeMemory(bytes.first(std::min<std::size_t>(size, 65536)));
  if (estimate.known && (estimate.width <= 0 || estimate.height <= 0)) __builtin_trap();
  std::string error;
  const auto decoder = OpenImageDecoder(bytes, error);
  if (!decoder) return 0;
  const ImageInfo& info = decoder->Info();
  if (std::int64_t{info.width} * info.height > kFuzzMaxPixels) return 0;
  TouchingSink sink;
  const int minimum = size % 2 == 0 ? 0 : 1;  // JPEG: full size, or its smallest scale
  if (decoder->ReadRows(sink, minimum, minimum, error) && sink.rows() == 0) __builtin_trap();
  return 0;
}

}  // namespace shrinkwell
