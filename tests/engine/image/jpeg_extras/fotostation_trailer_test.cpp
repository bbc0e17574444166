// A photo manager's trailer after a JPEG's picture, read back from the end record by record:
// every record with its type and data, none that reaches before where the picture ends, and
// nothing for a file that does not end in the signature.
#include "image/jpeg_extras/fotostation_trailer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/byte_order.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends one record: its data, then its type, its size with the footer, the signature.
void AddRecord(Bytes& file, std::uint16_t type, const std::string& data) {
  file.insert(file.end(), data.begin(), data.end());
  std::uint8_t footer[10];
  PutBe16(footer, type);
  PutBe32(footer + 2, static_cast<std::uint32_t>(data.size() + 10));
  PutBe32(footer + 6, 0xA1B2C3D4u);
  file.insert(file.end(), footer, footer + 10);
}

TEST(FindFotoStationTrailerTest, EveryRecordInFileOrder) {
  Bytes file(100, 0x11);  // the picture, ending at 100
  AddRecord(file, 1, "iptc-block");
  AddRecord(file, 2, "softedit");
  AddRecord(file, 4, "");
  const auto trailer = FindFotoStationTrailer(file, 100);
  ASSERT_TRUE(trailer.has_value());
  EXPECT_EQ(trailer->begin, 100u);
  ASSERT_EQ(trailer->records.size(), 3u);
  EXPECT_EQ(trailer->records[0].type, 1);
  EXPECT_EQ(trailer->records[0].begin, 100u);
  EXPECT_EQ(trailer->records[0].size, 10u);
  EXPECT_EQ(std::string(file.begin() + 120, file.begin() + 128), "softedit");
  EXPECT_EQ(trailer->records[1].begin, 120u);
  EXPECT_EQ(trailer->records[1].size, 8u);
  EXPECT_EQ(trailer->records[2].type, 4);
  EXPECT_EQ(trailer->records[2].size, 0u);
}

TEST(FindFotoStationTrailerTest, RecordsReachingIntoThePictureAreNotTheTrailers) {
  Bytes file(100, 0x11);
  AddRecord(file, 1, "iptc-block");
  // Read from 105: the record's data begins at 100, before that; nothing of it counts.
  EXPECT_FALSE(FindFotoStationTrailer(file, 105).has_value());
  // A footer declaring more than the file holds.
  Bytes lying = file;
  PutBe32(&lying[lying.size() - 8], 5000);
  EXPECT_FALSE(FindFotoStationTrailer(lying, 0).has_value());
  // A footer smaller than itself.
  PutBe32(&lying[lying.size() - 8], 9);
  EXPECT_FALSE(FindFotoStationTrailer(lying, 0).has_value());
}

TEST(FindFotoStationTrailerTest, NothingWithoutTheSignature) {
  Bytes file(100, 0x11);
  AddRecord(file, 1, "iptc-block");
  file.back() = 0xD5;
  EXPECT_FALSE(FindFotoStationTrailer(file, 100).has_value());
  EXPECT_FALSE(FindFotoStationTrailer(Bytes(5, 0), 0).has_value());
}

}  // namespace
}  // namespace shrinkwell
