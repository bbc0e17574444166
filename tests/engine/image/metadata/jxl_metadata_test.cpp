// The EXIF and XMP boxes of a JPEG XL file: what the encoder stored comes back, a file
// without them gives none, and a damaged box fails with a reason.
#include "image/metadata/jxl_metadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/image_encoder.h"
#include "image/codec/jxl_encoder.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ReadJxlMetadataTest, GivesBackTheBoxesStored) {
  EmbeddedMetadata stored;
  stored.exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  stored.xmp =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></x:xmpmeta>";
  Bytes jxl;
  std::string error;
  ASSERT_TRUE(EncodeJxl(testing::MakePattern(16, 16), 80, false, jxl, error, &stored)) << error;
  EmbeddedMetadata read;
  ASSERT_TRUE(ReadJxlMetadata(jxl, read, error)) << error;
  EXPECT_EQ(read.exif, stored.exif);  // from its TIFF header on
  EXPECT_EQ(read.xmp, stored.xmp);

  Bytes bare;
  ASSERT_TRUE(EncodeJxl(testing::MakePattern(16, 16), 80, false, bare, error)) << error;
  EmbeddedMetadata none;
  ASSERT_TRUE(ReadJxlMetadata(bare, none, error)) << error;
  EXPECT_TRUE(none.exif.empty());
  EXPECT_TRUE(none.xmp.empty());

  // A box whose size runs past the end of the file.
  const auto at = std::search(jxl.begin(), jxl.end(), std::begin("Exif"), std::end("Exif") - 1);
  ASSERT_NE(at, jxl.end());
  Bytes damaged = jxl;
  const std::size_t box = static_cast<std::size_t>(at - jxl.begin()) - 4;
  damaged[box] = 0x7F;
  EmbeddedMetadata partial;
  error.clear();
  EXPECT_FALSE(ReadJxlMetadata(damaged, partial, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace shrinkwell
