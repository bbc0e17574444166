// TIFF: what our decoder and libtiff hold, from the first image file directory, wherever in
// the file it lies (libtiff itself writes it after the image data).
#include <algorithm>
#include <array>
#include <vector>

#include "image/codec/tiff_memory.h"
#include "image/decode_memory_formats.h"

namespace shrinkwell {
namespace {

// A directory holds a few dozen entries; past this many the rest are not read.
constexpr std::uint64_t kMaxEntries = 1024;
// libtiff's tables and codec state, besides its strip or tile buffer.
constexpr std::uint64_t kLibtiffState = 1u << 20;

class TiffReader {
 public:
  TiffReader(const FileBytes& file, Head head) : file_(file) {
    little_ = head[0] == 'I';
    big_ = Short(&head[2]) == 43;
  }
  bool big() const { return big_; }
  std::uint16_t Short(const std::uint8_t* p) const { return Tiff16(p, !little_); }
  std::uint32_t Long(const std::uint8_t* p) const { return Tiff32(p, !little_); }
  std::uint64_t Long8(const std::uint8_t* p) const {
    const std::uint64_t low = Long(p + (little_ ? 0 : 4)), high = Long(p + (little_ ? 4 : 0));
    return high << 32 | low;
  }
  bool Read(std::uint64_t at, std::span<std::uint8_t> out) const {
    return file_.Read(at, out) == out.size();
  }

 private:
  const FileBytes& file_;
  bool little_ = true;
  bool big_ = false;
};

// The tags the estimate needs, with libtiff's defaults.
struct TiffTags {
  std::uint64_t width = 0, height = 0;
  std::uint64_t bits = 1, samples = 1;
  std::uint64_t rows_per_strip = UINT32_MAX;
  std::uint64_t tile_width = 0, tile_height = 0;
  bool separate_planes = false;
};

// The first value of an entry: in place when it fits, else where its offset points.
std::optional<std::uint64_t> FirstValue(const TiffReader& tiff, const std::uint8_t* entry) {
  const std::uint16_t type = tiff.Short(entry + 2);
  const std::uint64_t count = tiff.big() ? tiff.Long8(entry + 4) : tiff.Long(entry + 4);
  const std::uint8_t* field = entry + (tiff.big() ? 12 : 8);
  const std::size_t size = type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : 0;  // SHORT, LONG, LONG8
  if (size == 0 || count == 0) return std::nullopt;
  std::array<std::uint8_t, 8> value{};
  if (count * size <= (tiff.big() ? 8u : 4u)) {
    std::copy_n(field, size, value.begin());
  } else if (!tiff.Read(tiff.big() ? tiff.Long8(field) : tiff.Long(field),
                        std::span(value.data(), size))) {
    return std::nullopt;
  }
  return size == 2 ? tiff.Short(value.data()) : size == 4 ? tiff.Long(value.data())
                                                          : tiff.Long8(value.data());
}

std::optional<TiffTags> ReadFirstDirectory(const TiffReader& tiff, Head head) {
  const std::size_t entry_size = tiff.big() ? 20 : 12, count_size = tiff.big() ? 8 : 2;
  if (head.size() < (tiff.big() ? 16u : 8u)) return std::nullopt;
  const std::uint64_t directory = tiff.big() ? tiff.Long8(&head[8]) : tiff.Long(&head[4]);
  std::array<std::uint8_t, 8> count_bytes{};
  if (!tiff.Read(directory, std::span(count_bytes.data(), count_size))) return std::nullopt;
  const std::uint64_t count = std::min(
      kMaxEntries, tiff.big() ? tiff.Long8(count_bytes.data()) : tiff.Short(count_bytes.data()));
  std::vector<std::uint8_t> entries(count * entry_size);
  if (!tiff.Read(directory + count_size, entries)) return std::nullopt;
  TiffTags tags;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = &entries[i * entry_size];
    const std::uint16_t tag = tiff.Short(entry);
    std::uint64_t* field = tag == 256   ? &tags.width
                           : tag == 257 ? &tags.height
                           : tag == 258 ? &tags.bits
                           : tag == 277 ? &tags.samples
                           : tag == 278 ? &tags.rows_per_strip
                           : tag == 322 ? &tags.tile_width
                           : tag == 323 ? &tags.tile_height
                                        : nullptr;
    if (tag == 284) tags.separate_planes = FirstValue(tiff, entry) == 2u;
    if (field == nullptr) continue;
    const std::optional<std::uint64_t> value = FirstValue(tiff, entry);
    if (!value) return std::nullopt;
    *field = *value;
  }
  if (tags.width == 0 || tags.height == 0 || tags.width > UINT32_MAX ||
      tags.height > UINT32_MAX) {
    return std::nullopt;
  }
  return tags;
}

std::uint64_t RowBytes(const TiffTags& tags, std::uint64_t width) {
  return (width * std::min<std::uint64_t>(tags.samples, 65535) * std::min<std::uint64_t>(tags.bits, 64) + 7) / 8;
}

}  // namespace

// Our decoder fills a whole-image buffer of 4 bytes a pixel (libtiff's RGBA raster, or our
// CMYK samples); libtiff decodes into a buffer of one strip or one tile of every sample,
// which it never lets exceed kMaxTiffAllocation, and keeps the offset and size of every
// strip or tile.
std::optional<DecodeMemory> TiffDecodeMemory(const FileBytes& file, Head head) {
  if (head.size() < 8) return std::nullopt;
  const TiffReader tiff(file, head);
  const std::optional<TiffTags> tags = ReadFirstDirectory(tiff, head);
  if (!tags) return std::nullopt;
  const std::uint64_t planes = tags->separate_planes ? tags->samples : 1;
  std::uint64_t buffer = 0, pieces = 0;
  if (tags->tile_width > 0 && tags->tile_height > 0) {
    buffer = RowBytes(*tags, tags->tile_width) * tags->tile_height;
    pieces = (tags->width + tags->tile_width - 1) / tags->tile_width *
             ((tags->height + tags->tile_height - 1) / tags->tile_height);
  } else {
    const std::uint64_t rows = std::clamp<std::uint64_t>(tags->rows_per_strip, 1, tags->height);
    buffer = RowBytes(*tags, tags->width) * rows;
    pieces = (tags->height + rows - 1) / rows;
  }
  const std::uint64_t bytes = tags->width * tags->height * 4 +
                              std::min<std::uint64_t>(buffer, kMaxTiffAllocation) +
                              pieces * planes * 16 + kLibtiffState;
  return ReadMemory(tags->width, tags->height, bytes);
}

// The largest buffer libtiff allows, and a strip of one row for every row of one pixel.
std::uint64_t TiffWorstBytes(std::uint64_t pixels) {
  return pixels * (4 + 16) + kMaxTiffAllocation + kLibtiffState;
}

}  // namespace shrinkwell
