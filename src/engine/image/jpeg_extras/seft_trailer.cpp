#include "image/jpeg_extras/seft_trailer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "image/byte_order.h"

namespace shrinkwell {
namespace {

constexpr std::size_t kFooter = 8;      // directory length, "SEFT"
constexpr std::size_t kDirHeader = 12;  // "SEFH", version, count
constexpr std::size_t kEntry = 12;      // 0, type, distance back, size
constexpr std::size_t kMaxDirectory = 0x10000;
constexpr std::string_view kMotionName = "MotionPhoto_";
constexpr std::string_view kUtcName = "Image_UTC_Data";

void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t bytes[4];
  PutLe32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

struct Block {
  std::uint16_t type = 0;
  std::size_t begin = 0;  // in the file
  std::size_t size = 0;
  bool motion = false;
  std::string_view name;
  std::string_view data;  // after the name, to the block's end
};

struct Directory {
  std::size_t begin = 0;  // of "SEFH"
  std::uint32_t version = 0;
  std::vector<Block> blocks;  // in directory order
};

std::optional<Directory> ReadDirectory(std::span<const std::uint8_t> file, std::size_t from) {
  if (file.size() < from || file.size() - from < kFooter + kDirHeader) return std::nullopt;
  const std::uint8_t* footer = file.data() + file.size() - kFooter;
  if (std::memcmp(footer + 4, "SEFT", 4) != 0) return std::nullopt;
  const std::size_t length = Le32(footer);
  if (length < kDirHeader || length > kMaxDirectory || length > file.size() - from - kFooter)
    return std::nullopt;
  Directory directory;
  directory.begin = file.size() - kFooter - length;
  const std::uint8_t* dir = file.data() + directory.begin;
  if (std::memcmp(dir, "SEFH", 4) != 0) return std::nullopt;
  directory.version = Le32(dir + 4);
  const std::size_t count = Le32(dir + 8);
  if (count == 0 || count > (length - kDirHeader) / kEntry) return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = dir + kDirHeader + i * kEntry;
    Block block;
    block.type = Le16(entry + 2);
    const std::size_t back = Le32(entry + 4);
    block.size = Le32(entry + 8);
    if (back > directory.begin - from || block.size > back || block.size < 8) return std::nullopt;
    block.begin = directory.begin - back;
    const std::size_t name_length = Le32(file.data() + block.begin + 4);
    if (name_length > block.size - 8) return std::nullopt;
    const std::string_view name(reinterpret_cast<const char*>(file.data() + block.begin + 8),
                                name_length);
    block.motion = name.starts_with(kMotionName);
    block.name = name;
    block.data = std::string_view(name.data() + name_length, block.size - 8 - name_length);
    directory.blocks.push_back(block);
  }
  return directory;
}

// Decimal digits, as "Image_UTC_Data" holds the time; nullopt for anything else.
std::optional<std::int64_t> Millis(std::string_view digits) {
  if (digits.empty() || digits.size() > 15) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

bool IsSeftMetadataBlock(std::string_view name) {
  return name == kUtcName || name == "MCC_Data" || name == "Camera_Capture_Mode_Info" ||
         name == "Color_Display_P3";
}

std::optional<SeftTrailer> FindSeftTrailer(std::span<const std::uint8_t> file, std::size_t from) {
  const auto directory = ReadDirectory(file, from);
  if (!directory) return std::nullopt;
  SeftTrailer trailer{directory->begin, false, true, std::nullopt};
  for (const Block& block : directory->blocks) {
    trailer.begin = std::min(trailer.begin, block.begin);
    trailer.motion = trailer.motion || block.motion;
    trailer.metadata_only = trailer.metadata_only && IsSeftMetadataBlock(block.name);
    if (block.name == kUtcName) trailer.utc_millis = Millis(block.data);
  }
  return trailer;
}

std::vector<std::uint8_t> SeftWithoutMotion(std::span<const std::uint8_t> trailer) {
  const auto directory = ReadDirectory(trailer, 0);
  if (!directory) return {};
  std::vector<Block> kept;
  for (const Block& block : directory->blocks) {
    if (!block.motion) kept.push_back(block);
  }
  if (kept.empty()) return {};
  std::vector<Block> by_place = kept;
  std::sort(by_place.begin(), by_place.end(),
            [](const Block& a, const Block& b) { return a.begin < b.begin; });
  std::vector<std::uint8_t> out;
  std::vector<std::pair<std::size_t, std::size_t>> moved;  // old begin, new begin
  for (const Block& block : by_place) {
    moved.emplace_back(block.begin, out.size());
    out.insert(out.end(), trailer.begin() + block.begin,
               trailer.begin() + block.begin + block.size);
  }
  const std::size_t dir_begin = out.size();
  out.insert(out.end(), {'S', 'E', 'F', 'H'});
  AppendLe32(out, directory->version);
  AppendLe32(out, static_cast<std::uint32_t>(kept.size()));
  for (const Block& block : kept) {
    std::size_t now = 0;
    for (const auto& [old_begin, new_begin] : moved) {
      if (old_begin == block.begin) now = new_begin;
    }
    AppendLe32(out, std::uint32_t{block.type} << 16);  // 0, then the type
    AppendLe32(out, static_cast<std::uint32_t>(dir_begin - now));
    AppendLe32(out, static_cast<std::uint32_t>(block.size));
  }
  AppendLe32(out, static_cast<std::uint32_t>(out.size() - dir_begin));
  out.insert(out.end(), {'S', 'E', 'F', 'T'});
  return out;
}

}  // namespace shrinkwell
