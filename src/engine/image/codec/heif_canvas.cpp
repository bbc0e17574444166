/*
 * Finds the declared size of each grid and overlay by walking the file's boxes, without calling
 * libheif. ReadHeifCanvases goes from 'meta' to the item types in 'iinf', and only if one of them
 * is derived does it go on to 'iloc' for the places of their data. ItemHead then gathers the first
 * bytes of each such item, from the file or from 'idat', and ReadCanvas takes the size out of
 * them. All parsing goes through Reader, whose failure state lasts, so callers can make several
 * reads and check ok() once.
 */
#include "image/codec/heif_canvas.h"

#include <map>
#include <optional>

namespace shrinkwell {
namespace {

// A bounds-checked big-endian reader over one box's payload.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
  bool ok() const { return ok_; }
  std::size_t left() const { return ok_ ? data_.size() - pos_ : 0; }
  // Takes 0 to 8 bytes and moves on; the bytes 01 02 give 258. A width of 0 reads nothing and
  // gives 0, which 'iloc' relies on for fields it leaves out. Any other width, or too few bytes
  // left, fails the reader for good.
  std::uint64_t Read(int bytes) {
    if (!ok_ || bytes < 0 || bytes > 8 || data_.size() - pos_ < static_cast<std::size_t>(bytes)) {
      ok_ = false;
      return 0;
    }
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | data_[pos_++];
    return value;
  }
  // Gives a view into the same bytes, not a copy, so it is valid only as long as they are. `bytes`
  // is compared at 64 bits before it is narrowed.
  std::span<const std::uint8_t> Take(std::uint64_t bytes) {
    if (!ok_ || data_.size() - pos_ < bytes) {
      ok_ = false;
      return {};
    }
    const auto taken = data_.subspan(pos_, static_cast<std::size_t>(bytes));
    pos_ += static_cast<std::size_t>(bytes);
    return taken;
  }
  std::span<const std::uint8_t> Rest() { return Take(left()); }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  // Once false it stays so, and left() then answers 0, which also ends loops that run until
  // nothing is left.
  bool ok_ = true;
};

constexpr std::uint32_t FourCc(const char (&s)[5]) {
  return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
         (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

struct Box {
  std::uint32_t type;
  std::span<const std::uint8_t> payload;
  std::size_t offset;  // of the payload, from the start of the span the box was read from
};

// The boxes of `data`, in order; false when one runs past the end.
bool ReadBoxes(std::span<const std::uint8_t> data, std::vector<Box>& boxes) {
  Reader reader(data);
  while (reader.left() > 0) {
    const std::size_t start = data.size() - reader.left();
    std::uint64_t size = reader.Read(4);
    const auto type = static_cast<std::uint32_t>(reader.Read(4));
    std::uint64_t header = 8;
    // A size of 1 means that the real one follows in 64 bits, making the header 16 bytes long; a
    // size of 0 means that the box reaches to the end of its container.
    if (size == 1) {
      size = reader.Read(8);
      header = 16;
    } else if (size == 0) {
      size = header + reader.left();
    }
    // The size counts the header too, so a smaller one would wrap in the subtraction below.
    if (!reader.ok() || size < header) return false;
    const auto payload = reader.Take(size - header);
    if (!reader.ok()) return false;
    boxes.push_back({type, payload, start + static_cast<std::size_t>(header)});
  }
  return true;
}

const Box* Find(const std::vector<Box>& boxes, std::uint32_t type) {
  for (const Box& box : boxes) {
    if (box.type == type) return &box;
  }
  return nullptr;
}

// Item ID -> item type, from 'iinf'.
bool ReadItemTypes(std::span<const std::uint8_t> iinf,
                   std::map<std::uint32_t, std::uint32_t>& types) {
  Reader reader(iinf);
  const auto version = reader.Read(1);
  reader.Read(3);
  // The count is still read, as the boxes start after it: 2 bytes in version 0, 4 in later ones.
  reader.Read(version == 0 ? 2 : 4);  // entry count: the boxes themselves tell
  std::vector<Box> entries;
  if (!reader.ok() || !ReadBoxes(reader.Rest(), entries)) return false;
  for (const Box& entry : entries) {
    if (entry.type != FourCc("infe")) continue;
    Reader infe(entry.payload);
    const auto infe_version = infe.Read(1);
    infe.Read(3);
    if (infe_version < 2) continue;  // no item type
    // Version 2 entries have 16-bit item IDs, later ones 32-bit.
    const auto id = static_cast<std::uint32_t>(infe.Read(infe_version == 2 ? 2 : 4));
    infe.Read(2);  // protection index
    const auto type = static_cast<std::uint32_t>(infe.Read(4));
    if (!infe.ok()) return false;
    types[id] = type;
  }
  return true;
}

struct Extent {
  std::uint64_t offset;
  std::uint64_t length;
};
struct Location {
  int construction = 0;  // 0: in the file, 1: in 'idat'
  std::vector<Extent> extents;
};

// Item ID -> where its data is, from 'iloc'.
bool ReadLocations(std::span<const std::uint8_t> iloc, std::map<std::uint32_t, Location>& items) {
  Reader reader(iloc);
  const auto version = reader.Read(1);
  reader.Read(3);
  const auto sizes = reader.Read(1);
  // Each half of the byte is a field width in bytes: 0x44 means 4-byte offsets and 4-byte lengths.
  // Widths of 9 to 15 make Read fail.
  const int offset_size = static_cast<int>(sizes >> 4), length_size = static_cast<int>(sizes & 15);
  const auto sizes2 = reader.Read(1);
  const int base_offset_size = static_cast<int>(sizes2 >> 4);
  const int index_size = version >= 1 ? static_cast<int>(sizes2 & 15) : 0;
  const auto count = reader.Read(version < 2 ? 2 : 4);
  // The ok() test stops a damaged count, which can be up to 32 bits wide, from looping on after
  // the data has run out.
  for (std::uint64_t i = 0; i < count && reader.ok(); ++i) {
    const auto id = static_cast<std::uint32_t>(reader.Read(version < 2 ? 2 : 4));
    Location location;
    if (version >= 1) location.construction = static_cast<int>(reader.Read(2) & 15);
    reader.Read(2);  // data reference index
    const auto base = reader.Read(base_offset_size);
    const auto extents = reader.Read(2);
    for (std::uint64_t e = 0; e < extents && reader.ok(); ++e) {
      reader.Read(index_size);
      const auto offset = reader.Read(offset_size);
      const auto length = reader.Read(length_size);
      // Offsets are relative to the item's base: base 1000 and offset 24 give 1024.
      location.extents.push_back({base + offset, length});
    }
    items[id] = std::move(location);
  }
  return reader.ok();
}

// The first `want` bytes of an item's data; empty when they cannot be read.
std::vector<std::uint8_t> ItemHead(const Location& location, std::span<const std::uint8_t> file,
                                   std::span<const std::uint8_t> idat, std::size_t want) {
  // Data built from other items (construction 2) is not followed; ReadHeifCanvases then answers
  // false.
  if (location.construction > 1) return {};
  const auto source = location.construction == 0 ? file : idat;
  std::vector<std::uint8_t> head;
  for (const Extent& extent : location.extents) {
    if (extent.offset > source.size()) return {};
    const std::uint64_t available = source.size() - extent.offset;
    // A length of 0 stands for everything up to the end of the source.
    const std::uint64_t length = extent.length == 0 ? available : extent.length;
    if (length > available) return {};
    const auto start = source.begin() + static_cast<std::ptrdiff_t>(extent.offset);
    // head never grows beyond `want`, so the subtraction cannot wrap. An item shorter than `want`
    // gives a shorter head.
    const std::uint64_t take = std::min<std::uint64_t>(length, want - head.size());
    head.insert(head.end(), start, start + static_cast<std::ptrdiff_t>(take));
    if (head.size() == want) break;
  }
  return head;
}

// 'grid': version, flags, rows - 1, columns - 1, then the size; 'iovl': version, flags, four
// 16-bit fill values, then the size. Flag bit 0 makes the size fields 32 bits wide.
std::optional<HeifCanvas> ReadCanvas(std::uint32_t type, const Location& location,
                                     std::span<const std::uint8_t> file,
                                     std::span<const std::uint8_t> idat) {
  const std::size_t skip = type == FourCc("grid") ? 2 : 8;
  // Enough for 32-bit fields: 12 bytes for a grid, 18 for an overlay. With 16-bit fields a grid
  // needs only 8, so a shorter head is no error in itself; the reader fails if the size is cut
  // off.
  const auto head = ItemHead(location, file, idat, 2 + skip + 8);
  if (head.size() < 2) return std::nullopt;
  Reader reader(head);
  reader.Read(1);
  const int field = (reader.Read(1) & 1) ? 4 : 2;
  reader.Read(static_cast<int>(skip));
  HeifCanvas canvas;
  // The grid data 00 00 01 02 04 00 03 00 has 2 rows and 3 columns and gives a canvas of 1024 by
  // 768.
  canvas.width = static_cast<std::uint32_t>(reader.Read(field));
  canvas.height = static_cast<std::uint32_t>(reader.Read(field));
  if (!reader.ok()) return std::nullopt;
  return canvas;
}

}  // namespace

bool ReadHeifCanvases(std::span<const std::uint8_t> file, std::vector<HeifCanvas>& canvases) {
  std::vector<Box> top;
  ReadBoxes(file, top);  // a damaged tail leaves the boxes before it
  const Box* meta = Find(top, FourCc("meta"));
  if (meta == nullptr || meta->payload.size() < 4) return true;
  std::vector<Box> children;
  // 'meta' starts with 4 bytes of version and flags, which must be skipped before its child boxes
  // line up.
  ReadBoxes(meta->payload.subspan(4), children);
  const Box* iinf = Find(children, FourCc("iinf"));
  std::map<std::uint32_t, std::uint32_t> types;
  if (iinf == nullptr || !ReadItemTypes(iinf->payload, types)) return true;
  bool derived = false;
  for (const auto& [id, type] : types) derived |= type == FourCc("grid") || type == FourCc("iovl");
  // Files without derived items leave here, so a damaged 'iloc' does not count against them.
  if (!derived) return true;

  const Box* iloc = Find(children, FourCc("iloc"));
  const Box* idat = Find(children, FourCc("idat"));
  std::map<std::uint32_t, Location> locations;
  if (iloc == nullptr || !ReadLocations(iloc->payload, locations)) return false;
  for (const auto& [id, type] : types) {
    if (type != FourCc("grid") && type != FourCc("iovl")) continue;
    const auto location = locations.find(id);
    if (location == locations.end()) return false;
    // The whole file is passed, not the 'meta' payload, because construction 0 offsets count from
    // the file's first byte.
    const auto canvas =
        ReadCanvas(type, location->second, file,
                   idat != nullptr ? idat->payload : std::span<const std::uint8_t>{});
    if (!canvas) return false;
    canvases.push_back(*canvas);
  }
  return true;
}

}  // namespace shrinkwell
