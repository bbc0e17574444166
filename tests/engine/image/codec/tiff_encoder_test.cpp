// The TIFF encoder: 8-bit RGB under LZW with horizontal differencing, which every reader
// reads, and which gives the pixels back exactly.
#include "image/codec/tiff_encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/tiff_decoder.h"
#include "image/codec/tiff_memory.h"

namespace shrinkwell {
namespace {

TEST(TiffEncoderTest, LosslessLzwWithDifferencing) {
  const Image p = testing::MakePattern(35, 39);
  std::vector<std::uint8_t> out;
  std::string error;
  ASSERT_TRUE(EncodeTiff(p, out, error)) << error;
  {
    TiffMemoryStream stream(out);
    TiffMessages messages;
    const UniqueTiff tiff = OpenMemoryTiff(stream, "r", messages);
    ASSERT_TRUE(tiff) << messages.error;
    std::uint16_t compression = 0, predictor = 0, samples = 0, bits = 0;
    TIFFGetField(tiff.get(), TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tiff.get(), TIFFTAG_PREDICTOR, &predictor);
    TIFFGetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    EXPECT_EQ(compression, COMPRESSION_LZW);
    EXPECT_EQ(predictor, PREDICTOR_HORIZONTAL);
    EXPECT_EQ(samples, 3);  // no alpha
    EXPECT_EQ(bits, 8);
  }
  auto decoder = OpenTiffDecoder(out, error);
  EXPECT_EQ(testing::MaxDifference(testing::ReadAllRows(decoder.get(), error), p), 0) << error;
}

}  // namespace
}  // namespace shrinkwell
