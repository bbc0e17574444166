// A photo not reduced, copied into the output folder: when the run copies, under which
// name, and its camera information removed without touching the coded picture.
#include "photo/photo_copy.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/metadata/png_exif.h"
#include "photo/output_target.h"
#include "photo/photo_location.h"
#include "shrink_settings.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CopiesUnreducedTest, OnlyIntoAnOutputFolderWithoutReducedOnly) {
  ShrinkSettings s;
  EXPECT_FALSE(CopiesUnreduced(s));
  s.m_strOutputFolder = "/out";
  EXPECT_TRUE(CopiesUnreduced(s));
  s.m_bReducedOnly = true;
  EXPECT_FALSE(CopiesUnreduced(s));
}

TEST(CopyTargetOfTest, BesideThePlannedOutputUnderThePhotosName) {
  OutputTarget planned;
  planned.format = ImageFormat::kJpeg;
  planned.name = "IMG_2.HEIC.jpg";
  planned.path = "/out/a/b/IMG_2.HEIC.jpg";
  planned.in_output_folder = true;
  planned.folders = {"a", "b"};
  PhotoLocation photo;
  photo.name = "IMG_2.HEIC";
  photo.path = "/photos/a/b/IMG_2.HEIC";
  const OutputTarget copy = CopyTargetOf(planned, photo);
  EXPECT_EQ(copy.name, "IMG_2.HEIC");
  EXPECT_EQ(copy.path, "/out/a/b/IMG_2.HEIC");
  EXPECT_EQ(copy.folders, planned.folders);
  EXPECT_TRUE(copy.in_output_folder);
}

// The bytes from the first SOF on: the coded picture, which the strip must leave alone.
Bytes Picture(const Bytes& jpeg) {
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xDB || jpeg[i + 1] == 0xC0)) {
      return Bytes(jpeg.begin() + static_cast<std::ptrdiff_t>(i), jpeg.end());
    }
  }
  return {};
}

bool HasMarker(const Bytes& jpeg, std::uint8_t marker) {
  // Headers only: up to the first quantisation table.
  for (std::size_t i = 2; i + 3 < jpeg.size() && jpeg[i + 1] != 0xDB;) {
    if (jpeg[i + 1] == marker) return true;
    i += 2 + (static_cast<std::size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3]);
  }
  return false;
}

TEST(StripCameraInformationTest, JpegLosesItsApp1AndApp13Only) {
  Bytes jpeg = testing::WithExifOrientation(testing::JpegBytes(testing::MakePattern(32, 24)), 6);
  // An APP13 (IPTC) segment after the EXIF.
  const Bytes app13{0xFF, 0xED, 0x00, 0x06, 'I', 'P', 'T', 'C'};
  jpeg.insert(jpeg.begin() + 2, app13.begin(), app13.end());
  ASSERT_TRUE(HasMarker(jpeg, 0xE1));
  const Bytes picture = Picture(jpeg);
  ASSERT_TRUE(StripCameraInformation(jpeg, ImageFormat::kJpeg));
  EXPECT_FALSE(HasMarker(jpeg, 0xE1));
  EXPECT_FALSE(HasMarker(jpeg, 0xED));
  EXPECT_EQ(Picture(jpeg), picture);
  std::string error;
  EXPECT_EQ(testing::DecodeBytes(jpeg, error).width, 32) << error;
}

TEST(StripCameraInformationTest, PngLosesItsExifAndTextChunks) {
  Bytes png = testing::PngBytes(testing::MakePattern(8, 8), {PNG_COLOR_TYPE_RGB, 8});
  const Bytes plain = png;
  ASSERT_TRUE(InsertPngExif(png, Bytes{'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(StripCameraInformation(png, ImageFormat::kPng));
  EXPECT_EQ(png, plain);
}

TEST(StripCameraInformationTest, OtherFormatsAndDamagedFilesStayAsTheyAre) {
  const Bytes jpeg = testing::JpegBytes(testing::MakePattern(8, 8));
  for (const auto& [bytes, format] :
       {std::pair{Bytes{1, 2, 3, 4}, ImageFormat::kBmp}, std::pair{jpeg, ImageFormat::kWebp},
        std::pair{Bytes(jpeg.begin(), jpeg.begin() + 5), ImageFormat::kJpeg},
        std::pair{Bytes{0x89, 'P', 'N', 'G'}, ImageFormat::kPng}}) {
    Bytes copy = bytes;
    EXPECT_FALSE(StripCameraInformation(copy, format));
    EXPECT_EQ(copy, bytes);
  }
}

}  // namespace
}  // namespace shrinkwell
