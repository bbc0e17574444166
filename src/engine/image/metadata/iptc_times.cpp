#include "image/metadata/iptc_times.h"

#include <array>
#include <utility>
#include <vector>

#include "image/jpeg/jpeg_layout.h"

namespace shrinkwell {
namespace {

constexpr std::string_view kPhotoshopHeader{"Photoshop 3.0\0", 14};
constexpr std::size_t kZonedTimeSize = 11;  // HHMMSS±HHMM

// (record, dataset) of the IIM datasets that hold a time.
constexpr std::array<std::pair<std::uint16_t, std::uint16_t>, 5> kTimeDatasets = {
    {{1, 80}, {2, 35}, {2, 38}, {2, 60}, {2, 63}}};

struct StoredTime {
  std::uint16_t record, dataset;
  int occurrence;  // among the datasets of the same number
  std::string bytes;
};

// The time datasets of `iim` stored in any form but HHMMSS±HHMM. Datasets of the extended
// form (a length of more than 32767 bytes) are no times and are stepped over.
std::vector<StoredTime> TimesWithoutZone(std::string_view iim) {
  std::vector<StoredTime> found;
  std::array<int, kTimeDatasets.size()> seen{};
  for (std::size_t at = 0; at + 5 <= iim.size() && iim[at] == 0x1C;) {
    const auto record = static_cast<std::uint8_t>(iim[at + 1]);
    const auto dataset = static_cast<std::uint8_t>(iim[at + 2]);
    std::size_t length =
        (static_cast<std::uint8_t>(iim[at + 3]) << 8) | static_cast<std::uint8_t>(iim[at + 4]);
    std::size_t data = at + 5;
    if ((length & 0x8000) != 0) {  // extended: the length's length, then the length
      const std::size_t size = length & 0x7FFF;
      if (size > 4 || data + size > iim.size()) break;
      length = 0;
      for (std::size_t i = 0; i < size; ++i)
        length = (length << 8) | static_cast<std::uint8_t>(iim[data + i]);
      data += size;
    }
    if (data + length > iim.size()) break;
    for (std::size_t i = 0; i < kTimeDatasets.size(); ++i) {
      if (kTimeDatasets[i] != std::pair<std::uint16_t, std::uint16_t>{record, dataset}) continue;
      if (length != kZonedTimeSize) {
        found.push_back({record, dataset, seen[i], std::string(iim.substr(data, length))});
      }
      ++seen[i];
    }
    at = data + length;
  }
  return found;
}

}  // namespace

std::string JpegIptcBlock(std::span<const std::uint8_t> jpeg) {
  std::string resources;
  for (const JpegSegment& segment : JpegHeaderSegments(jpeg)) {
    if (segment.marker == 0xED &&
        segment.payload.substr(0, kPhotoshopHeader.size()) == kPhotoshopHeader) {
      resources += segment.payload.substr(kPhotoshopHeader.size());
    }
  }
  if (resources.empty()) return {};
  const Exiv2::byte* record = nullptr;
  std::uint32_t header = 0, size = 0;
  if (Exiv2::Photoshop::locateIptcIrb(reinterpret_cast<const Exiv2::byte*>(resources.data()),
                                      static_cast<long>(resources.size()), &record, &header,
                                      &size) != 0 ||
      record == nullptr) {
    return {};
  }
  return std::string(reinterpret_cast<const char*>(record) + header, size);
}

void KeepIptcTimesAsStored(std::string_view iim, Exiv2::IptcData& iptc) {
  const std::vector<StoredTime> times = TimesWithoutZone(iim);
  if (times.empty()) return;
  for (const StoredTime& time : times) {
    int occurrence = 0;
    for (Exiv2::Iptcdatum& datum : iptc) {
      if (datum.record() != time.record || datum.tag() != time.dataset) continue;
      if (occurrence++ != time.occurrence) continue;
      const Exiv2::StringValue stored(time.bytes);
      datum.setValue(&stored);
      break;
    }
  }
}

}  // namespace shrinkwell
