// The trailer a photo manager (FotoWare FotoStation) appends after a JPEG's picture: records
// one after another, each its data and a footer of ten bytes, big-endian: the record's type
// (2 bytes), its whole size with the footer (4 bytes) and the signature A1 B2 C3 D4. The
// trailer is read back from the end of the file, record by record, as its readers do.
//
//   1  IPTC          an IIM block (datasets of record 2, as in a photo's APP13)
//   2  SoftEdit      crop and rotation settings for the photo as it was
//   3  thumbnail     a JPEG picture
//   4  preview       a JPEG picture
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace shrinkwell {

enum class FotoStationRecordType : std::uint16_t {
  kIptc = 1,
  kSoftEdit = 2,
  kThumbnail = 3,
  kPreview = 4,
};

struct FotoStationRecord {
  std::uint16_t type = 0;
  std::size_t begin = 0;  // of its data, in the file
  std::size_t size = 0;   // of its data, without the footer
};

struct FotoStationTrailer {
  std::size_t begin = 0;                  // its first record, in the file
  std::vector<FotoStationRecord> records;  // in file order
};

// The trailer that ends `file`, when its records all lie at or after `from`; nullopt when the
// file does not end in a footer with the signature.
std::optional<FotoStationTrailer> FindFotoStationTrailer(std::span<const std::uint8_t> file,
                                                         std::size_t from);

}  // namespace shrinkwell
