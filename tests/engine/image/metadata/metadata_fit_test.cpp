// Keeping the camera information through whole photos: each format a photo is overwritten
// in and the formats written beside it carry the photo's EXIF, XMP and IPTC (or nothing of
// it without the choice, or no location with strip-gps), upright and with the output's
// sides, beside the output marker; and photos whose metadata cannot be carried are left as
// they are.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "fixture_formats.h"
#include "fixture_images.h"
#include "fixture_metadata.h"
#include "fixture_xmp_packets.h"
#include "image/codec/image_decoder.h"
#include "image/stamp/output_stamp.h"
#include "image/pixels/orientation.h"
#include "photo/shrink_photo.h"
#include "recording_report.h"
#include "run/shrink_run.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Tags = std::map<std::string, std::string>;
using testing::TempDir;

constexpr int kWidth = 64, kHeight = 48;  // as stored

std::string ValueOf(const Tags& tags, const std::string& key) {
  const auto at = tags.find(key);
  return at == tags.end() ? "(absent)" : at->second;
}

int CountStartingWith(const Tags& tags, const std::string& prefix) {
  int count = 0;
  for (const auto& [key, value] : tags) count += key.compare(0, prefix.size(), prefix) == 0;
  return count;
}

// Four quadrants of their own colour, so that a turn shows.
Image Quadrants() {
  Image image(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int q = (y < kHeight / 2 ? 0 : 2) + (x < kWidth / 2 ? 0 : 1);
      static constexpr std::uint8_t kColours[4][3] = {
          {220, 30, 30}, {30, 200, 40}, {30, 40, 220}, {240, 240, 240}};
      std::copy(kColours[q], kColours[q] + 3, image.Row(y) + x * 4);
      image.Row(y)[x * 4 + 3] = 255;
    }
  }
  return image;
}

struct KeepCase {
  const char* name;
  const char* photo;  // its name, whose extension names its format
  ImageFormat format;
  int orientation;  // where the format's decoder turns by it
  bool overwrite;
  OutputFormat output_format;
  int orientation_type = 3;   // Exif.Image.Orientation's TIFF type (see MetadataFixture)
  int exif_orientation = -1;  // what the EXIF says when the decoder does not turn by it
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

Bytes PhotoFor(const KeepCase& c) {
  const Image stored = Quadrants();
  // A WebP has no room for IPTC: its caption is in its XMP.
  testing::MetadataFixture fixture{
      .orientation = c.exif_orientation >= 0 ? c.exif_orientation : c.orientation,
      .orientation_type = c.orientation_type,
      .iptc = c.format != ImageFormat::kWebp};
  switch (c.format) {
    case ImageFormat::kPng:
      return testing::WithMetadata(testing::PngBytes(stored, {2, 8}), kWidth, kHeight, fixture);
    case ImageFormat::kWebp:
      return testing::WithMetadata(testing::WebpBytes(stored), kWidth, kHeight, fixture);
    case ImageFormat::kTiff:
      return testing::WithMetadata(testing::TiffBytes(stored, testing::TiffKind::kRgb8), kWidth,
                                   kHeight, fixture);
    case ImageFormat::kHeif:
    case ImageFormat::kAvif:
      return testing::HeifWithMetadata(stored, c.format, fixture);
    default:
      return testing::WithMetadata(testing::JpegBytes(stored), kWidth, kHeight, fixture);
  }
}

class KeepMetadata : public ::testing::TestWithParam<KeepCase> {
 protected:
  // Shrinks the case's photo by half and answers the output's bytes.
  Bytes Shrink(bool keep, bool strip_gps) {
    const KeepCase& c = GetParam();
    const std::string path = dir_ / c.photo;
    testing::WriteBytes(path, PhotoFor(c));
    ShrinkSettings settings;
    settings.m_strFolder = dir_.path();
    settings.m_fScale = 0.5f;
    settings.m_nSideThreshold = 40;
    settings.m_bOverwrite = c.overwrite ? 1 : 0;
    settings.m_eFormat = c.output_format;
    settings.m_bKeepMetadata = keep;
    settings.m_bStripGps = strip_gps;
    WrittenFiles written;
    outcome_ = ShrinkPhoto(LocatePhoto(path), settings, written);
    EXPECT_EQ(outcome_.status, PhotoStatus::kDone) << outcome_.detail;
    return testing::ReadBytes(outcome_.output_path);
  }

  TempDir dir_;
  PhotoOutcome outcome_;
};

TEST_P(KeepMetadata, CarriesTheCameraInformationUprightAndWithTheNewSides) {
  const Bytes output = Shrink(true, false);
  const Tags tags = testing::MetadataOf(output);
  EXPECT_EQ(ValueOf(tags, "Exif.Image.Make"), testing::kFixtureMake);
  EXPECT_EQ(ValueOf(tags, "Exif.Image.Model"), testing::kFixtureModel);
  EXPECT_EQ(ValueOf(tags, "Xmp.xmp.Rating"), testing::kFixtureRating);
  const bool iptc = SniffFormat(output) == ImageFormat::kJpeg ||
                    SniffFormat(output) == ImageFormat::kPng ||
                    SniffFormat(output) == ImageFormat::kTiff;
  const std::string caption =
      ValueOf(tags, iptc ? "Iptc.Application2.Caption" : "Xmp.dc.description");
  EXPECT_NE(caption.find(testing::kFixtureCaption), std::string::npos) << caption;
  EXPECT_EQ(ValueOf(tags, "Exif.GPSInfo.GPSLatitude"), testing::kFixtureLatitude);
  EXPECT_EQ(ValueOf(tags, "Exif.Image.Orientation"), "1");
  EXPECT_EQ(ValueOf(tags, "Xmp.tiff.Orientation"), "1");
  EXPECT_EQ(CountStartingWith(tags, "Exif.Thumbnail."), 0);
  EXPECT_EQ(ValueOf(tags, "Exif.Photo.PixelXDimension"), std::to_string(outcome_.new_width));
  EXPECT_EQ(ValueOf(tags, "Exif.Photo.PixelYDimension"), std::to_string(outcome_.new_height));
  EXPECT_EQ(ValueOf(tags, "Xmp.exif.PixelXDimension"), std::to_string(outcome_.new_width));
  const auto marker = ReadOutputStamp(output);
  ASSERT_TRUE(marker.has_value()) << "the marker comes after the metadata";
  EXPECT_EQ(marker->output_width, outcome_.new_width);

  // The output is the photo as it is shown: turned by its orientation, then halved.
  const Image upright =
      ApplyOrientation(Quadrants(), static_cast<Orientation>(GetParam().orientation));
  std::string error;
  const Image small = testing::DecodeBytes(output, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(small.width, upright.width / 2);
  ASSERT_EQ(small.height, upright.height / 2);
  for (const auto [fx, fy] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}}) {
    const int x = small.width * fx / 4, y = small.height * fy / 4;
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_NEAR(small.Row(y)[x * 4 + channel], upright.Row(2 * y)[2 * x * 4 + channel], 40)
          << "quadrant " << fx << "," << fy;
    }
  }
}

TEST_P(KeepMetadata, CarriesNothingWithoutTheChoice) {
  const Tags tags = testing::MetadataOf(Shrink(false, false));
  EXPECT_EQ(ValueOf(tags, "Exif.Image.Make"), "(absent)");
  EXPECT_EQ(ValueOf(tags, "Xmp.xmp.Rating"), "(absent)");
  EXPECT_EQ(ValueOf(tags, "Iptc.Application2.Caption"), "(absent)");
  EXPECT_EQ(ValueOf(tags, "Xmp.dc.description"), "(absent)");
  EXPECT_EQ(CountStartingWith(tags, "Exif.GPSInfo."), 0);
}

TEST_P(KeepMetadata, StripGpsDropsTheLocationAndKeepsTheRest) {
  const Tags tags = testing::MetadataOf(Shrink(true, true));
  EXPECT_EQ(ValueOf(tags, "Exif.Image.Make"), testing::kFixtureMake);
  EXPECT_EQ(ValueOf(tags, "Xmp.xmp.Rating"), testing::kFixtureRating);
  EXPECT_EQ(CountStartingWith(tags, "Exif.GPSInfo."), 0);
  EXPECT_EQ(CountStartingWith(tags, "Xmp.exif.GPS"), 0);
}

std::string CaseName(const ::testing::TestParamInfo<KeepCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Formats, KeepMetadata,
    ::testing::Values(
        KeepCase{"OverJpeg", "a.jpg", ImageFormat::kJpeg, 6, true, OutputFormat::kJpeg},
        KeepCase{"OverPng", "a.png", ImageFormat::kPng, 1, true, OutputFormat::kJpeg},
        KeepCase{"OverWebp", "a.webp", ImageFormat::kWebp, 6, true, OutputFormat::kJpeg},
        KeepCase{"OverTiff", "a.tif", ImageFormat::kTiff, 6, true, OutputFormat::kJpeg},
        KeepCase{"OverHeif", "a.heic", ImageFormat::kHeif, 1, true, OutputFormat::kJpeg},
        KeepCase{"OverAvif", "a.avif", ImageFormat::kAvif, 1, true, OutputFormat::kJpeg},
        KeepCase{"JpegBesideAsJpeg", "a.jpg", ImageFormat::kJpeg, 6, false, OutputFormat::kJpeg},
        KeepCase{"JpegBesideAsWebp", "a.jpg", ImageFormat::kJpeg, 6, false, OutputFormat::kWebp},
        KeepCase{"JpegBesideAsAvif", "a.jpg", ImageFormat::kJpeg, 6, false, OutputFormat::kAvif},
        // An Orientation of another integer type turns the photo as readers turn it.
        KeepCase{"LongOrientationOverJpeg", "a.jpg", ImageFormat::kJpeg, 6, true,
                 OutputFormat::kJpeg, 4},
        KeepCase{"SlongOrientationJpegAsWebp", "a.jpg", ImageFormat::kJpeg, 8, false,
                 OutputFormat::kWebp, 9},
        KeepCase{"ByteOrientationOverWebp", "a.webp", ImageFormat::kWebp, 5, true,
                 OutputFormat::kJpeg, 1},
        KeepCase{"LongOrientationOverTiff", "a.tif", ImageFormat::kTiff, 6, true,
                 OutputFormat::kJpeg, 4},
        // A HEIF is turned by its own boxes, never by its EXIF, whatever type it has.
        KeepCase{"LongOrientationOverHeif", "a.heic", ImageFormat::kHeif, 1, true,
                 OutputFormat::kJpeg, 4, 6}),
    CaseName);

// Photos handled at once on several workers each keep their own metadata: turned by eight
// orientations, their outputs differ in their sides, and each says its own.
TEST(KeepMetadataInARun, PhotosHandledAtOnceKeepTheirOwnMetadata) {
  TempDir dir;
  for (int orientation = 1; orientation <= 8; ++orientation) {
    testing::WriteBytes(dir / ("p" + std::to_string(orientation) + ".jpg"),
                        testing::WithMetadata(testing::JpegBytes(Quadrants()), kWidth, kHeight,
                                              {.orientation = orientation}));
  }
  ShrinkSettings settings;
  settings.m_strFolder = dir.path();
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 40;
  settings.m_bKeepMetadata = true;
  testing::RecordingReport report;
  ShrinkRun run(settings, report, 4);
  run.WalkFolder(settings.m_strFolder);
  EXPECT_EQ(run.Counts().done, 8);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const Bytes output =
        testing::ReadBytes(dir / ("p" + std::to_string(orientation) + ".jpg.small.jpg"));
    const Tags tags = testing::MetadataOf(output);
    const bool swapped = orientation >= 5;
    EXPECT_EQ(ValueOf(tags, "Exif.Image.Orientation"), "1") << orientation;
    EXPECT_EQ(ValueOf(tags, "Exif.Photo.PixelXDimension"),
              std::to_string((swapped ? kHeight : kWidth) / 2))
        << orientation;
    EXPECT_EQ(ValueOf(tags, "Exif.Image.Make"), testing::kFixtureMake) << orientation;
  }
}

// A PNG chunk with its length and CRC.
Bytes PngChunk(const char* type, const Bytes& data) {
  Bytes chunk = {
      static_cast<std::uint8_t>(data.size() >> 24), static_cast<std::uint8_t>(data.size() >> 16),
      static_cast<std::uint8_t>(data.size() >> 8), static_cast<std::uint8_t>(data.size())};
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
  for (int shift = 24; shift >= 0; shift -= 8)
    chunk.push_back(static_cast<std::uint8_t>(crc >> shift));
  return chunk;
}

struct UncarriedCase {
  const char* name;
  Bytes photo;
  const char* file;
  bool overwrite;
};

void PrintTo(const UncarriedCase& c, std::ostream* os) { *os << c.name; }

class UncarriedMetadata : public ::testing::TestWithParam<UncarriedCase> {};

// Metadata that cannot be carried fails the photo ("Can not Save!") and leaves it as it is,
// rather than writing an output without it: over the photo that would lose the camera
// information for good.
TEST_P(UncarriedMetadata, LeavesThePhotoAsItIsAndItShrinksWithoutTheChoice) {
  const UncarriedCase& c = GetParam();
  TempDir dir;
  const std::string path = dir / c.file;
  testing::WriteBytes(path, c.photo);
  ShrinkSettings settings;
  settings.m_strFolder = dir.path();
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 40;
  settings.m_bOverwrite = c.overwrite ? 1 : 0;
  settings.m_bKeepMetadata = true;
  WrittenFiles written;
  const PhotoOutcome kept = ShrinkPhoto(LocatePhoto(path), settings, written);
  EXPECT_EQ(kept.status, PhotoStatus::kSaveFailed);
  EXPECT_EQ(FormatOutcomeLine(kept), "[ERROR] " + path + " Can not Save!");
  EXPECT_NE(kept.detail.find("metadata"), std::string::npos) << kept.detail;
  EXPECT_EQ(testing::ReadBytes(path), c.photo);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  settings.m_bKeepMetadata = false;
  EXPECT_EQ(ShrinkPhoto(LocatePhoto(path), settings, written).status, PhotoStatus::kDone);
}

Bytes PngWithDamagedXmp() {
  // A whole PNG whose XMP chunk says it is compressed but holds no zlib stream: libpng reads
  // the pixels, exiv2 refuses the metadata.
  Bytes photo = testing::PngBytes(Quadrants(), {2, 8});
  const std::string keyword = "XML:com.adobe.xmp";
  Bytes itxt(keyword.begin(), keyword.end());
  itxt.insert(itxt.end(), {0, 1, 0, 0, 0});  // compressed, zlib, no language, no translation
  for (int i = 0; i < 40; ++i) itxt.push_back(static_cast<std::uint8_t>(0x55 + i));
  const Bytes chunk = PngChunk("iTXt", itxt);
  photo.insert(photo.begin() + 8 + 25, chunk.begin(), chunk.end());  // after IHDR
  return photo;
}

// A PNG holds 70 KB of XMP the XMP toolkit refuses; one JPEG segment holds 64 KiB, the output
// beside is a JPEG, and a packet is split into Extended XMP only when it is parsed.
Bytes PngWithXmpTooLargeForAJpeg() {
  return testing::WithXmpPacket(testing::PngBytes(Quadrants(), {2, 8}),
                                testing::DigikamXmp(70000).main);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UncarriedMetadata,
    ::testing::Values(UncarriedCase{"DamagedXmpBeside", PngWithDamagedXmp(), "a.png", false},
                      UncarriedCase{"DamagedXmpOver", PngWithDamagedXmp(), "a.png", true},
                      UncarriedCase{"XmpTooLargeForTheJpegBeside", PngWithXmpTooLargeForAJpeg(),
                                    "a.png", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shrinkwell
