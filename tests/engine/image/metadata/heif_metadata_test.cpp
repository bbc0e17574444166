// The EXIF and XMP items of a HEIF file, read through libheif: what the encoder stored
// comes back, a file without them gives none, and a file libheif cannot read fails.
#include "image/metadata/heif_metadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/heif_encoder.h"
#include "image/codec/image_encoder.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ReadHeifMetadataTest, GivesBackTheItemsStored) {
  if (!HeifEncoderAvailable(ImageFormat::kHeif)) GTEST_SKIP() << "no encoder";
  EmbeddedMetadata stored;
  stored.exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // a TIFF header, no entries
  stored.xmp =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></x:xmpmeta>";
  Bytes heif;
  std::string error;
  ASSERT_TRUE(EncodeHeif(testing::MakePattern(16, 16), ImageFormat::kHeif, 50, heif, error, &stored))
      << error;
  EmbeddedMetadata read;
  ASSERT_TRUE(ReadHeifMetadata(heif, read, error)) << error;
  EXPECT_EQ(read.exif, stored.exif);  // from its TIFF header on
  EXPECT_EQ(read.xmp, stored.xmp);

  Bytes bare;
  ASSERT_TRUE(EncodeHeif(testing::MakePattern(16, 16), ImageFormat::kHeif, 50, bare, error));
  EmbeddedMetadata none;
  ASSERT_TRUE(ReadHeifMetadata(bare, none, error)) << error;
  EXPECT_TRUE(none.exif.empty());
  EXPECT_TRUE(none.xmp.empty());
}

TEST(ReadHeifMetadataTest, AFileLibheifCannotReadFails) {
  EmbeddedMetadata read;
  std::string error;
  EXPECT_FALSE(ReadHeifMetadata(testing::JpegBytes(testing::MakePattern(8, 8)), read, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace shrinkwell
