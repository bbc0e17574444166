// libtiff over memory: reads that stop at the end, a writer whose buffer grows, seeks that
// never wrap, mapping only for a reader, and each handle's first error kept on the handle.
#include "image/codec/tiff_memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fixture_formats.h"
#include "fixture_images.h"

namespace shrinkwell {
namespace {

TEST(TiffMemoryStreamTest, ReadsStopAtTheEnd) {
  const std::vector<std::uint8_t> bytes{1, 2, 3, 4, 5};
  TiffMemoryStream stream(bytes);
  char out[8] = {};
  EXPECT_EQ(stream.Read(out, 3), 3);
  EXPECT_EQ(stream.Read(out, 8), 2);  // what is left
  EXPECT_EQ(out[1], 5);
  EXPECT_EQ(stream.Read(out, 8), 0);
  EXPECT_EQ(stream.Seek(1, SEEK_SET), 1u);
  EXPECT_EQ(stream.Seek(2, SEEK_CUR), 3u);
  EXPECT_EQ(stream.Seek(0, SEEK_END), 5u);
  EXPECT_EQ(stream.Seek(100, SEEK_SET), 100u);  // past the end reads nothing
  EXPECT_EQ(stream.Read(out, 1), 0);
  stream.Seek(1, SEEK_SET);
  EXPECT_EQ(stream.Seek(UINT64_MAX, SEEK_CUR), static_cast<toff_t>(-1));  // would wrap
  EXPECT_EQ(stream.Write(out, 1), -1);  // a reader never writes
  void* base = nullptr;
  toff_t size = 0;
  ASSERT_TRUE(stream.Map(&base, &size));
  EXPECT_EQ(base, bytes.data());
  EXPECT_EQ(size, 5u);
}

TEST(TiffMemoryStreamTest, AWriterGrowsAndOverwrites) {
  std::vector<std::uint8_t> out;
  TiffMemoryStream stream(out);
  EXPECT_EQ(stream.Write("abcd", 4), 4);
  EXPECT_EQ(stream.Seek(6, SEEK_SET), 6u);  // a hole, as libtiff leaves before a directory
  EXPECT_EQ(stream.Write("xy", 2), 2);
  stream.Seek(1, SEEK_SET);
  EXPECT_EQ(stream.Write("Z", 1), 1);
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "aZcd");
  EXPECT_EQ(std::string(out.begin() + 6, out.end()), "xy");
  EXPECT_EQ(stream.Size(), 8u);
  void* base = nullptr;
  toff_t size = 0;
  EXPECT_FALSE(stream.Map(&base, &size));  // its buffer moves as it grows
}

TEST(OpenMemoryTiffTest, OpensAFileAndKeepsTheFirstErrorOnItsHandle) {
  const testing::Bytes tiff = testing::TiffBytes(testing::MakePattern(9, 7), testing::TiffKind::kRgb8);
  TiffMemoryStream good(tiff);
  TiffMessages good_messages;
  const UniqueTiff opened = OpenMemoryTiff(good, "r", good_messages);
  ASSERT_TRUE(opened) << good_messages.error;
  std::uint32_t width = 0;
  EXPECT_EQ(TIFFGetField(opened.get(), TIFFTAG_IMAGEWIDTH, &width), 1);
  EXPECT_EQ(width, 9u);

  const std::vector<std::uint8_t> garbage{'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F};
  TiffMemoryStream bad(garbage);
  TiffMessages bad_messages;
  EXPECT_FALSE(OpenMemoryTiff(bad, "r", bad_messages));
  EXPECT_STRNE(bad_messages.error, "");
  EXPECT_STREQ(good_messages.error, "");  // the other handle's messages stay its own
}

TEST(OpenMemoryTiffTest, WrittenThenReadBack) {
  std::vector<std::uint8_t> out;
  {
    TiffMemoryStream stream(out);
    TiffMessages messages;
    const UniqueTiff tiff = OpenMemoryTiff(stream, "w", messages);
    ASSERT_TRUE(tiff) << messages.error;
    TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    std::uint8_t row[2] = {17, 200};
    ASSERT_EQ(TIFFWriteScanline(tiff.get(), row, 0, 0), 1);
  }
  TiffMemoryStream stream(out);
  TiffMessages messages;
  const UniqueTiff tiff = OpenMemoryTiff(stream, "r", messages);
  ASSERT_TRUE(tiff) << messages.error;
  std::uint8_t row[2] = {};
  ASSERT_EQ(TIFFReadScanline(tiff.get(), row, 0, 0), 1);
  EXPECT_EQ(row[0], 17);
  EXPECT_EQ(row[1], 200);
}

}  // namespace
}  // namespace shrinkwell
