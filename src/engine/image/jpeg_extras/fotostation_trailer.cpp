#include "image/jpeg_extras/fotostation_trailer.h"

#include <algorithm>

#include "image/byte_order.h"

namespace shrinkwell {
namespace {

constexpr std::size_t kFooter = 10;
constexpr std::uint32_t kSignature = 0xA1B2C3D4;
// More records than any photo manager writes: a bound on the walk back.
constexpr int kMaxRecords = 64;

}  // namespace

std::optional<FotoStationTrailer> FindFotoStationTrailer(std::span<const std::uint8_t> file,
                                                         std::size_t from) {
  FotoStationTrailer trailer;
  std::size_t end = file.size();
  for (int i = 0; i < kMaxRecords && end >= from + kFooter; ++i) {
    const std::uint8_t* footer = file.data() + end - kFooter;
    if (Be32(footer + 6) != kSignature) break;
    const std::size_t size = Be32(footer + 2);
    if (size < kFooter || size > end - from) break;
    trailer.records.push_back({Be16(footer), end - size, size - kFooter});
    end -= size;
  }
  if (trailer.records.empty()) return std::nullopt;
  std::reverse(trailer.records.begin(), trailer.records.end());
  trailer.begin = end;
  return trailer;
}

}  // namespace shrinkwell
