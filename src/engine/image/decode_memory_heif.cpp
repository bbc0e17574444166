// HEIF and AVIF: what libheif and its decoders hold, from the item properties in the file's
// 'meta' box ('iprp' / 'ipco'): the largest image spatial extent ('ispe') that any item
// declares, and whether any item's pixels ('pixi') have more than 8 bits.
#include <algorithm>
#include <vector>

#include "image/decode_memory_formats.h"

namespace shrinkwell {
namespace {

// The top-level boxes walked to find 'meta' (ftyp comes first, mdat may come before it),
// and the largest 'meta' box read; a real one is a few kilobytes, with thumbnails' and
// grids' items a few dozen.
constexpr int kMaxTopBoxes = 64;
constexpr std::uint64_t kMaxMetaBytes = 4u << 20;

// Bytes a pixel of the largest coded image, at most 8 bits a sample and above: the
// decoder's (libde265's or the AV1 decoder's) planes and its own per-block records, libheif's
// copy of the planes (a grid's tiles composed into one image), its conversion to RGBA, and a
// rotation's or a crop's copy of that; measured by bench/probes/decoder_memory_probe.
constexpr std::uint64_t kHeifBytesPerPixel = 16;
constexpr std::uint64_t kHeifDeepBytesPerPixel = 24;

struct Box {
  std::uint32_t type = 0;
  std::uint64_t payload = 0;  // offset of the payload
  std::uint64_t size = 0;     // of the payload
};

constexpr std::uint32_t FourCc(const char (&s)[5]) {
  return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
         std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint32_t(std::uint8_t(s[3]));
}

// The box whose header begins at `at` of a span `end` bytes long.
std::optional<Box> ReadBox(std::span<const std::uint8_t> bytes, std::uint64_t at,
                           std::uint64_t end) {
  if (at + 8 > end || at + 8 > bytes.size()) return std::nullopt;
  std::uint64_t size = Be32(&bytes[at]);
  Box box{Be32(&bytes[at + 4]), at + 8, 0};
  if (size == 1) {
    if (at + 16 > bytes.size()) return std::nullopt;
    size = std::uint64_t{Be32(&bytes[at + 8])} << 32 | Be32(&bytes[at + 12]);
    box.payload = at + 16;
  } else if (size == 0) {
    size = end - at;
  }
  if (size < box.payload - at || size > end - at) return std::nullopt;
  box.size = size - (box.payload - at);
  return box;
}

// The children of a box held in `bytes`, first to last, up to a damaged one.
std::vector<Box> Children(std::span<const std::uint8_t> bytes, const Box& parent,
                          std::uint64_t skip = 0) {
  std::vector<Box> children;
  const std::uint64_t end = parent.payload + parent.size;
  for (std::uint64_t at = parent.payload + skip; at < end;) {
    const std::optional<Box> child = ReadBox(bytes, at, end);
    if (!child) break;
    children.push_back(*child);
    at = child->payload + child->size;
  }
  return children;
}

const Box* Find(const std::vector<Box>& boxes, std::uint32_t type) {
  for (const Box& box : boxes) {
    if (box.type == type) return &box;
  }
  return nullptr;
}

// The 'meta' box, read whole; empty when it cannot be found or read.
std::vector<std::uint8_t> ReadMeta(const FileBytes& file) {
  std::uint64_t at = 0;
  for (int n = 0; n < kMaxTopBoxes && at < file.Size(); ++n) {
    std::vector<std::uint8_t> header(16);
    header.resize(file.Read(at, header));
    const std::optional<Box> box = ReadBox(header, 0, file.Size() - at);
    if (!box) break;
    if (box->type == FourCc("meta")) {
      if (box->size > kMaxMetaBytes) break;
      std::vector<std::uint8_t> meta(box->payload + box->size);
      if (file.Read(at, meta) < meta.size()) break;
      return meta;
    }
    at += box->payload + box->size;
  }
  return {};
}

}  // namespace

std::optional<DecodeMemory> HeifDecodeMemory(const FileBytes& file, Head) {
  const std::vector<std::uint8_t> meta = ReadMeta(file);
  const std::optional<Box> meta_box = ReadBox(meta, 0, meta.size());
  if (!meta_box) return std::nullopt;
  const std::vector<Box> children = Children(meta, *meta_box, 4);  // past version and flags
  const Box* iprp = Find(children, FourCc("iprp"));
  if (iprp == nullptr) return std::nullopt;
  const std::vector<Box> properties = Children(meta, *iprp);
  const Box* ipco = Find(properties, FourCc("ipco"));
  if (ipco == nullptr) return std::nullopt;
  std::uint64_t width = 0, height = 0;
  bool deep = false, depth_given = false;
  for (const Box& property : Children(meta, *ipco)) {
    const std::uint8_t* p = meta.data() + property.payload;
    if (property.type == FourCc("ispe") && property.size >= 12) {
      const std::uint64_t w = Be32(p + 4), h = Be32(p + 8);
      if (w * h > width * height) width = w, height = h;
    }
    if (property.type == FourCc("pixi") && property.size >= 5) {
      depth_given = true;
      for (std::uint64_t c = 0; c < p[4] && 5 + c < property.size; ++c) deep |= p[5 + c] > 8;
    }
  }
  if (width == 0 || height == 0) return std::nullopt;
  // Without a 'pixi' the bit depth lies in the coded stream's own header: taken as deep.
  const std::uint64_t per_pixel = deep || !depth_given ? kHeifDeepBytesPerPixel : kHeifBytesPerPixel;
  return ReadMemory(width, height, width * height * per_pixel);
}

std::uint64_t HeifWorstBytes(std::uint64_t pixels) { return pixels * kHeifDeepBytesPerPixel; }

}  // namespace shrinkwell
