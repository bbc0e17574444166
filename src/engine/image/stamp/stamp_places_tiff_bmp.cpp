// The output stamp in TIFF (the Software tag of the first IFD) and in BMP (a block the
// pixel offset steps over, ending where the pixels begin).
#include <algorithm>
#include <array>
#include <limits>

#include "image/stamp/stamp_places.h"

namespace shrinkwell::stamp_places {
namespace {

constexpr std::uint16_t kSoftwareTag = 305;
constexpr std::uint16_t kAsciiType = 2;
constexpr std::size_t kIfdEntry = 12;
constexpr std::uint32_t kMaxIfdEntries = 4096;
constexpr char kBmpMagic[] = "SHRK";
constexpr std::size_t kBmpTrailer = 8;  // block size, magic

// A classic TIFF's byte order: fields read and written as the header says.
struct TiffOrder {
  bool big = false;
  std::uint32_t U16(const std::uint8_t* p) const { return big ? Be16(p) : Le16(p); }
  std::uint32_t U32(const std::uint8_t* p) const { return big ? Be32(p) : Le32(p); }
  void Put16(std::uint8_t* p, std::uint32_t v) const {
    p[big ? 0 : 1] = static_cast<std::uint8_t>(v >> 8);
    p[big ? 1 : 0] = static_cast<std::uint8_t>(v);
  }
  void Put32(std::uint8_t* p, std::uint32_t v) const {
    Put16(p + (big ? 0 : 2), v >> 16);
    Put16(p + (big ? 2 : 0), v & 0xFFFF);
  }
};

// The byte order of a classic (not Big) TIFF header, or false.
bool ReadTiffOrder(const std::uint8_t* header, TiffOrder& order) {
  if (header[0] == 'I' && header[1] == 'I')
    order.big = false;
  else if (header[0] == 'M' && header[1] == 'M')
    order.big = true;
  else
    return false;
  return order.U16(header + 2) == 42;
}

void PutLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

bool StampTiff(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error) {
  error = "TIFF header damaged";
  TiffOrder order;
  if (bytes.size() < 8 || !ReadTiffOrder(bytes.data(), order)) return false;
  const std::uint64_t ifd = order.U32(&bytes[4]);
  if (ifd + 2 > bytes.size()) return false;
  const std::uint32_t count = order.U16(&bytes[ifd]);
  const std::uint64_t entries_end = ifd + 2 + std::uint64_t{count} * kIfdEntry;
  if (entries_end + 4 > bytes.size()) return false;

  std::vector<std::array<std::uint8_t, kIfdEntry>> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::array<std::uint8_t, kIfdEntry> entry;
    std::copy_n(&bytes[ifd + 2 + i * kIfdEntry], kIfdEntry, entry.begin());
    if (order.U16(entry.data()) != kSoftwareTag) entries.push_back(entry);
  }
  const std::uint32_t next_ifd = order.U32(&bytes[entries_end]);

  // The new text and IFD go at the end, each on a word boundary as TIFF asks.
  std::vector<std::uint8_t> out = bytes;
  out.resize(out.size() + (out.size() & 1));
  const std::uint64_t text_at = out.size();
  out.insert(out.end(), text.begin(), text.end());
  out.resize(out.size() + 1 + ((text.size() + 1) & 1));  // NUL, then padding
  std::array<std::uint8_t, kIfdEntry> software{};
  order.Put16(&software[0], kSoftwareTag);
  order.Put16(&software[2], kAsciiType);
  order.Put32(&software[4], static_cast<std::uint32_t>(text.size() + 1));
  order.Put32(&software[8], static_cast<std::uint32_t>(text_at));  // the text is over 4 bytes
  const auto after = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
    return order.U16(entry.data()) > kSoftwareTag;
  });
  entries.insert(after, software);

  const std::uint64_t new_ifd = out.size();
  if (new_ifd + 6 + entries.size() * kIfdEntry > std::numeric_limits<std::uint32_t>::max()) {
    error = "TIFF file too large for its offsets";
    return false;
  }
  out.resize(new_ifd + 2);
  order.Put16(&out[new_ifd], static_cast<std::uint32_t>(entries.size()));
  for (const auto& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
  out.resize(out.size() + 4);
  order.Put32(&out[out.size() - 4], next_ifd);
  order.Put32(&out[4], static_cast<std::uint32_t>(new_ifd));
  bytes.swap(out);
  error.clear();
  return true;
}

std::optional<OutputStamp> FindTiff(StampSource& source) {
  std::uint8_t header[8];
  TiffOrder order;
  if (!source.Read(0, 8, header) || !ReadTiffOrder(header, order)) return std::nullopt;
  const std::uint64_t ifd = order.U32(header + 4);
  if (!source.Read(ifd, 2, header)) return std::nullopt;
  const std::uint32_t count = std::min(order.U16(header), kMaxIfdEntries);
  std::vector<std::uint8_t> entries;
  if (!source.Read(ifd + 2, count * kIfdEntry, entries)) return std::nullopt;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = &entries[i * kIfdEntry];
    const std::uint32_t length = order.U32(entry + 4);
    if (order.U16(entry) != kSoftwareTag || order.U16(entry + 2) != kAsciiType || length < 1 ||
        length > kMaxStampText + 1) {
      continue;
    }
    std::string text;
    if (length <= 4) {
      text.assign(reinterpret_cast<const char*>(entry + 8), length);
    } else if (!source.ReadText(order.U32(entry + 8), length, text)) {
      return std::nullopt;
    }
    text.pop_back();  // the NUL that ends a TIFF text
    return ParseOutputStamp(text);
  }
  return std::nullopt;
}

bool StampBmp(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error) {
  error = "BMP header damaged";
  if (bytes.size() < 18) return false;
  const std::uint32_t pixels_at = Le32(&bytes[10]);
  const std::uint32_t header_size = Le32(&bytes[14]);
  if (header_size > bytes.size() - 14 || pixels_at < 14 + header_size || pixels_at > bytes.size()) {
    return false;
  }
  // text, one to four NULs (the block stays a multiple of 4 bytes), size, magic
  const std::size_t block = (text.size() + 1 + kBmpTrailer + 3) / 4 * 4;
  if (bytes.size() + block > std::numeric_limits<std::uint32_t>::max()) {
    error = "BMP file too large for its offsets";
    return false;
  }
  std::vector<std::uint8_t> inserted(block, 0);
  std::copy(text.begin(), text.end(), inserted.begin());
  PutLe32(&inserted[block - kBmpTrailer], static_cast<std::uint32_t>(block));
  std::copy_n(kBmpMagic, 4, inserted.end() - 4);
  // A version-5 header may embed a profile at an offset from the header's start; one that
  // lies after the pixel offset moves with the pixels.
  constexpr std::uint32_t kV5 = 124, kEmbedded = 0x4D424544;  // 'MBED'
  if (header_size >= kV5 && Le32(&bytes[14 + 56]) == kEmbedded &&
      14 + std::uint64_t{Le32(&bytes[14 + 112])} >= pixels_at) {
    PutLe32(&bytes[14 + 112], Le32(&bytes[14 + 112]) + static_cast<std::uint32_t>(block));
  }
  bytes.insert(bytes.begin() + pixels_at, inserted.begin(), inserted.end());
  PutLe32(&bytes[2], static_cast<std::uint32_t>(bytes.size()));
  PutLe32(&bytes[10], pixels_at + static_cast<std::uint32_t>(block));
  error.clear();
  return true;
}

std::optional<OutputStamp> FindBmp(StampSource& source) {
  std::uint8_t header[18];
  if (!source.Read(0, 18, header)) return std::nullopt;
  const std::uint64_t pixels_at = Le32(header + 10);
  const std::uint64_t headers_end = 14 + std::uint64_t{Le32(header + 14)};
  if (pixels_at < headers_end + kBmpTrailer) return std::nullopt;
  std::uint8_t trailer[kBmpTrailer];
  if (!source.Read(pixels_at - kBmpTrailer, kBmpTrailer, trailer) ||
      !std::equal(kBmpMagic, kBmpMagic + 4, trailer + 4)) {
    return std::nullopt;
  }
  const std::uint32_t block = Le32(trailer);
  if (block <= kBmpTrailer || block > kMaxStampText + 4 + kBmpTrailer ||
      pixels_at - headers_end < block) {
    return std::nullopt;
  }
  std::string text;
  if (!source.ReadText(pixels_at - block, block - kBmpTrailer, text)) return std::nullopt;
  text.resize(std::min(text.size(), text.find('\0')));
  return ParseOutputStamp(text);
}

}  // namespace shrinkwell::stamp_places
