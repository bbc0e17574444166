// --lossless-jxl and --restore-jpeg photo by photo: the verification before anything is
// written or given up (a JPEG XL file that does not rebuild the JPEG exactly, injected in
// place of libjxl's, leaves the photo as it was), the JPEGs JPEG XL cannot keep, the
// location dropped first, and the way back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "fixture_images.h"
#include "fixture_metadata.h"
#include "image/codec/image_encoder.h"
#include "image/codec/jxl_boxes.h"
#include "image/codec/jxl_rebuild.h"
#include "photo/jpeg_restore.h"
#include "photo/jxl_recompress.h"
#include "photo/photo_claim.h"
#include "photo/shrink_photo.h"

namespace shrinkwell {
namespace {

using testing::TempDir;

std::vector<std::uint8_t> CameraJpeg() {
  return testing::WithMetadata(testing::JpegBytes(testing::MakeScene(321, 207)), 321, 207, {});
}

ShrinkSettings Lossless(const TempDir& dir, bool overwrite) {
  ShrinkSettings settings;
  settings.m_strFolder = dir.path().string();
  settings.m_bLosslessJxl = true;
  settings.m_bOverwrite = overwrite ? 1 : 0;
  return settings;
}

// The outcome of the photo through RecompressJpeg with `transcode` in libjxl's place.
PhotoOutcome Recompress(const std::string& path, const ShrinkSettings& settings,
                        const JxlTranscoder& transcode) {
  const PhotoLocation photo = LocatePhoto(path);
  PhotoFile file;
  std::string error;
  EXPECT_TRUE(OpenPhotoFile(photo, file, error)) << error;
  OutputTarget target;
  EXPECT_TRUE(PlanOutputTarget(photo, settings, target, error)) << error;
  WrittenFiles written;
  PhotoOutcome outcome;
  outcome.path = path;
  return RecompressJpeg(photo, file, settings, target, written, outcome, transcode);
}

// libjxl's file with one byte of its 'Exif' box changed: it still decodes and rebuilds, but
// another JPEG.
TranscodeResult ExifChanged(std::span<const std::uint8_t> jpeg, std::vector<std::uint8_t>& jxl,
                            std::string& error) {
  const TranscodeResult result = TranscodeJpegToJxl(jpeg, jxl, error);
  std::vector<JxlBox> boxes;
  if (!SplitJxlBoxes(jxl, boxes, error)) return TranscodeResult::kFailed;
  for (const JxlBox& box : boxes) {
    if (box.type == "Exif") jxl[box.content.data() - jxl.data() + 20] ^= 0x01;
  }
  return result;
}

// libjxl's file with bytes in the middle of its codestream overwritten: the boxes still
// hold, the codestream no longer gives the JPEG.
TranscodeResult CodestreamDamaged(std::span<const std::uint8_t> jpeg,
                                  std::vector<std::uint8_t>& jxl, std::string& error) {
  const TranscodeResult result = TranscodeJpegToJxl(jpeg, jxl, error);
  std::vector<JxlBox> boxes;
  if (!SplitJxlBoxes(jxl, boxes, error)) return TranscodeResult::kFailed;
  for (const JxlBox& box : boxes) {
    if (box.type != "jxlc" && (box.type != "jxlp" || box.content.size() < 1000)) continue;
    const std::size_t middle = box.content.data() - jxl.data() + box.content.size() / 2;
    std::fill_n(jxl.begin() + middle, 64, 0xFF);
  }
  return result;
}

struct UntouchedCase {
  const char* name;
  std::vector<std::uint8_t> (*photo)();
  JxlTranscoder transcode;
  const char* reason;  // a word of the detail
};

class JxlUntouchedTest : public ::testing::TestWithParam<UntouchedCase> {};

TEST_P(JxlUntouchedTest, LeavesThePhotoAsItWas) {
  for (const bool overwrite : {false, true}) {
    TempDir dir;
    const std::vector<std::uint8_t> jpeg = GetParam().photo();
    testing::WriteBytes(dir / "IMG_1.jpg", jpeg);
    struct stat before {};
    ASSERT_EQ(::stat((dir / "IMG_1.jpg").c_str(), &before), 0);
    const PhotoOutcome outcome =
        Recompress(dir / "IMG_1.jpg", Lossless(dir, overwrite), GetParam().transcode);
    EXPECT_EQ(outcome.status, PhotoStatus::kPassed);
    EXPECT_EQ(outcome.pass_reason, PassReason::kNotReversible);
    EXPECT_NE(outcome.detail.find(GetParam().reason), std::string::npos) << outcome.detail;
    EXPECT_EQ(testing::ReadBytes(dir / "IMG_1.jpg"), jpeg);
    struct stat after {};
    ASSERT_EQ(::stat((dir / "IMG_1.jpg").c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JxlUntouchedTest,
    ::testing::Values(
        UntouchedCase{"RebuildsAnotherJpeg", CameraJpeg, ExifChanged, "rebuilds another JPEG"},
        UntouchedCase{"CodestreamDamaged", CameraJpeg, CodestreamDamaged, "rebuild"},
        UntouchedCase{"ArithmeticCoded",
                      [] {
                        return testing::JpegBytes(testing::MakeScene(64, 48),
                                                  testing::JpegKind::kArithmetic);
                      },
                      TranscodeJpegToJxl, "arithmetic"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JxlRecompressTest, OverThePhotoTheJxlTakesItsPlaceAndGivesItBack) {
  TempDir dir;
  const std::vector<std::uint8_t> jpeg = CameraJpeg();
  testing::WriteBytes(dir / "IMG_1.JPG", jpeg);
  WrittenFiles written;
  const PhotoOutcome done =
      ShrinkPhoto(LocatePhoto(dir / "IMG_1.JPG"), Lossless(dir, true), written);
  ASSERT_EQ(done.status, PhotoStatus::kDone) << done.detail;
  EXPECT_EQ(done.output_path, dir / "IMG_1.jxl");
  EXPECT_FALSE(std::filesystem::exists(dir / "IMG_1.JPG"));
  const std::vector<std::uint8_t> jxl = testing::ReadBytes(dir / "IMG_1.jxl");
  const auto tags = testing::ExiftoolTagsOf(jxl);
  EXPECT_EQ(tags.at("IFD0:Make"), testing::kFixtureMake);
  EXPECT_TRUE(tags.count("GPS:GPSLatitude"));

  ShrinkSettings restore;
  restore.m_strFolder = dir.path().string();
  restore.m_bRestoreJpeg = true;
  const PhotoOutcome back = ShrinkPhoto(LocatePhoto(dir / "IMG_1.jxl"), restore, written);
  ASSERT_EQ(back.status, PhotoStatus::kDone) << back.detail;
  EXPECT_EQ(testing::ReadBytes(dir / "IMG_1.jpg"), jpeg);
  EXPECT_FALSE(std::filesystem::exists(dir / "IMG_1.jxl"));
}

TEST(JxlRecompressTest, StripGpsRebuildsTheJpegWithoutItsLocation) {
  TempDir dir;
  testing::WriteBytes(dir / "a.jpg", CameraJpeg());
  ShrinkSettings settings = Lossless(dir, false);
  settings.m_bStripGps = true;
  WrittenFiles written;
  const PhotoOutcome outcome = ShrinkPhoto(LocatePhoto(dir / "a.jpg"), settings, written);
  ASSERT_EQ(outcome.status, PhotoStatus::kDone) << outcome.detail;
  EXPECT_NE(outcome.note.find("without its location"), std::string::npos);
  std::vector<std::uint8_t> rebuilt;
  std::string error;
  ASSERT_TRUE(RebuildJpeg(testing::ReadBytes(dir / "a.jpg.jxl"), 1 << 24, rebuilt, error));
  const auto keys = testing::MetadataOf(rebuilt);
  EXPECT_EQ(keys.at("Exif.Image.Make"), testing::kFixtureMake);
  for (const auto& [key, value] : keys) {
    EXPECT_EQ(key.find("GPS"), std::string::npos) << key;
    EXPECT_EQ(value.find(testing::kFixtureCity), std::string::npos) << key;
  }
}

TEST(JxlRestoreTest, PassesByJxlFilesItDidNotKeep) {
  TempDir dir;
  std::vector<std::uint8_t> lossy;
  std::string error;
  ASSERT_TRUE(EncodeImage(testing::MakeScene(40, 30), ImageFormat::kJxl, lossy, error));
  testing::WriteBytes(dir / "other.jxl", lossy);
  ShrinkSettings restore;
  restore.m_strFolder = dir.path().string();
  restore.m_bRestoreJpeg = true;
  WrittenFiles written;
  const PhotoOutcome outcome = ShrinkPhoto(LocatePhoto(dir / "other.jxl"), restore, written);
  EXPECT_EQ(outcome.pass_reason, PassReason::kNotReversible);
  EXPECT_EQ(testing::ReadBytes(dir / "other.jxl"), lossy);
  EXPECT_EQ(RestoredJpegName("IMG_1.jxl"), "IMG_1.jpg");
  EXPECT_EQ(RestoredJpegName("IMG_1.JPEG.jxl"), "IMG_1.JPEG");
}

}  // namespace
}  // namespace shrinkwell
