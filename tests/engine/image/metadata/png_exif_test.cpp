// The PNG eXIf chunk: put right after IHDR with its CRC, read back by the decoder (the
// orientation it carries), and refused, with the file unchanged, where it cannot go.
#include "image/metadata/png_exif.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/byte_order.h"
#include "image/codec/image_decoder.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A big-endian TIFF block with one entry: Orientation (0x0112), SHORT, `orientation`.
Bytes OrientationTiff(int orientation) {
  return {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1,
          0,   static_cast<std::uint8_t>(orientation), 0, 0, 0, 0, 0, 0};
}

TEST(InsertPngExifTest, ChunkRightAfterIhdrReadBackByTheDecoder) {
  const Bytes original = testing::PngBytes(testing::MakePattern(9, 7), {PNG_COLOR_TYPE_RGB, 8});
  Bytes png = original;
  const Bytes tiff = OrientationTiff(6);
  ASSERT_TRUE(InsertPngExif(png, tiff));
  ASSERT_EQ(png.size(), original.size() + 12 + tiff.size());
  constexpr std::size_t kAfterIhdr = 8 + 25;
  EXPECT_EQ(Be32(&png[kAfterIhdr]), tiff.size());
  EXPECT_EQ(std::string(png.begin() + kAfterIhdr + 4, png.begin() + kAfterIhdr + 8), "eXIf");
  EXPECT_TRUE(std::equal(tiff.begin(), tiff.end(), png.begin() + kAfterIhdr + 8));
  const uLong crc = crc32(0L, png.data() + kAfterIhdr + 4, static_cast<uInt>(4 + tiff.size()));
  EXPECT_EQ(Be32(&png[kAfterIhdr + 8 + tiff.size()]), crc);
  // Everything else as it was, the image data after the chunk.
  EXPECT_TRUE(std::equal(original.begin(), original.begin() + kAfterIhdr, png.begin()));
  EXPECT_TRUE(std::equal(original.begin() + kAfterIhdr, original.end(),
                         png.begin() + kAfterIhdr + 12 + tiff.size()));
  std::string error;
  auto decoder = OpenImageDecoder(png, error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(decoder->Info().orientation, Orientation::kRotate90);
  EXPECT_FALSE(testing::DecodeBytes(png, error).pixels.empty()) << error;  // libpng reads it
}

TEST(InsertPngExifTest, RefusedWhereItCannotGoAndTheFileUnchanged) {
  const Bytes png = testing::PngBytes(testing::MakePattern(4, 4), {PNG_COLOR_TYPE_RGB, 8});
  const Bytes jpeg = testing::JpegBytes(testing::MakePattern(4, 4));
  Bytes cut(png.begin(), png.begin() + 20);
  for (Bytes file : {png, jpeg, cut}) {
    const Bytes before = file;
    const bool empty_tiff = file == png;
    EXPECT_FALSE(InsertPngExif(file, empty_tiff ? Bytes{} : OrientationTiff(1)));
    EXPECT_EQ(file, before);
  }
}

}  // namespace
}  // namespace shrinkwell
