// Data cameras and photo managers leave after a JPEG's picture, sorted by what it is: a few
// stray bytes are dropped like padding (with a note), a maker note's preview and a photo
// manager's previews and crop settings are dropped, its IPTC record goes into the output's
// IPTC, and anything else passes the photo by unless --drop-trailing drops it.
#include <gtest/gtest.h>

#include "fixture_camera_trailers.h"
#include "fixture_images.h"
#include "fixture_metadata.h"
#include "fixture_phone_photos.h"
#include "image/jpeg/jpeg_layout.h"
#include "photo/shrink_photo.h"

namespace shrinkwell {
namespace {

using testing::Bytes;

constexpr int kWidth = 1200, kHeight = 900;

struct Shrunk {
  PhotoOutcome outcome;
  Bytes output;  // the photo's file afterwards (overwritten, or left as it was)
};

Shrunk ShrinkOver(const Bytes& photo, ShrinkSettings settings = {}) {
  testing::TempDir dir;
  const std::string path = dir / "p.jpg";
  testing::WriteBytes(path, photo);
  settings.m_strFolder = dir.path().string();
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 1000;
  settings.m_bOverwrite = 1;
  WrittenFiles written;
  Shrunk shrunk{ShrinkPhoto(LocatePhoto(path), settings, written), {}};
  shrunk.output = testing::ReadBytes(path);
  return shrunk;
}

std::size_t BytesAfterPicture(const Bytes& file) {
  const auto end = JpegPictureEnd(file);
  return end ? file.size() - *end : file.size();
}

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

const Bytes& Jpeg() {
  static const Bytes jpeg = testing::JpegBytes(testing::MakePattern(kWidth, kHeight));
  return jpeg;
}

struct StrayCase {
  const char* name;
  Bytes after;  // after the picture
  bool drop_trailing;
  bool done;
  const char* said;  // in the note of a written photo, or the reason of one passed by
};

void PrintTo(const StrayCase& c, std::ostream* os) { *os << c.name; }

class StrayBytes : public ::testing::TestWithParam<StrayCase> {};

TEST_P(StrayBytes, DroppedUpToTheBoundElsePassedByUnlessAsked) {
  const StrayCase& c = GetParam();
  ShrinkSettings settings;
  settings.m_bDropTrailing = c.drop_trailing;
  const Bytes photo = testing::WithTrailer(Jpeg(), c.after);
  const Shrunk shrunk = ShrinkOver(photo, settings);
  if (c.done) {
    ASSERT_EQ(shrunk.outcome.status, PhotoStatus::kDone) << shrunk.outcome.detail;
    EXPECT_EQ(BytesAfterPicture(shrunk.output), 0u);
    EXPECT_NE(shrunk.outcome.note.find(c.said), std::string::npos) << shrunk.outcome.note;
    // Dropped without being asked: told as it happens.
    if (!c.drop_trailing) EXPECT_EQ(shrunk.outcome.unasked, shrunk.outcome.note);
    return;
  }
  EXPECT_EQ(shrunk.outcome.status, PhotoStatus::kPassed);
  EXPECT_EQ(shrunk.outcome.pass_reason, PassReason::kCannotCarry);
  EXPECT_EQ(shrunk.outcome.uncarried, UncarriedPart::kUnknownTrailing);
  EXPECT_NE(shrunk.outcome.detail.find(c.said), std::string::npos) << shrunk.outcome.detail;
  EXPECT_EQ(shrunk.output, photo);
}

INSTANTIATE_TEST_SUITE_P(
    AfterThePicture, StrayBytes,
    ::testing::Values(
        StrayCase{"Newline", Of("\n"), false, true, "1 stray byte after"},
        StrayCase{"TwoBytes", Of("\r\n"), false, true, "2 stray bytes after"},
        StrayCase{"CutOffStartOfImage", Bytes{0xFF, 0xD8}, false, true, "1 stray byte after"},
        StrayCase{"FormBoundary", Of(testing::FormBoundaryLine()), false, true, "45 stray bytes"},
        StrayCase{"BoundInsidePadding", [] {
                    Bytes b(300, 0x00);
                    b.insert(b.begin() + 100, 128, 'x');
                    return b;
                  }(), false, true, "128 stray bytes"},
        StrayCase{"OneOverTheBound", Bytes(129, 'x'), false, false,
                  "129 bytes after the end of its picture that this program does not know how "
                  "to carry (--drop-trailing drops them)"},
        StrayCase{"OneOverTheBoundDropped", Bytes(129, 'x'), true, true,
                  "129 bytes after the picture dropped (--drop-trailing)"},
        StrayCase{"UnknownDataDropped", testing::UnknownTrailerBytes(), true, true,
                  "(--drop-trailing)"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the unknown data sits beside is still carried when it is dropped: a Motion Photo's
// video after it stays last in the file, byte for byte.
TEST(DropTrailing, KeepsTheKnownPartsAroundTheUnknownData) {
  const Bytes video = testing::FakeMp4();
  const Bytes seft = testing::SeftMotionPhoto(Jpeg(), video);
  const auto end = JpegPictureEnd(seft);
  ASSERT_TRUE(end);
  Bytes photo(seft.begin(), seft.begin() + static_cast<std::ptrdiff_t>(*end));
  const Bytes junk = testing::UnknownTrailerBytes(500);
  photo.insert(photo.end(), junk.begin(), junk.end());
  photo.insert(photo.end(), seft.begin() + static_cast<std::ptrdiff_t>(*end), seft.end());
  ShrinkSettings settings;
  settings.m_bDropTrailing = true;
  const Shrunk shrunk = ShrinkOver(photo, settings);
  ASSERT_EQ(shrunk.outcome.status, PhotoStatus::kDone) << shrunk.outcome.detail;
  EXPECT_EQ(BytesAfterPicture(shrunk.output), seft.size() - *end);
}

ShrinkSettings KeepingMetadata() {
  ShrinkSettings settings;
  settings.m_bKeepMetadata = true;
  return settings;
}

// A DiMAGE's preview, which its maker note places after the picture, is a camera's preview:
// dropped, and its pointer left out of the carried maker note; the rest of the EXIF and the
// maker note read the same with exiftool.
TEST(MakerNotePreview, IsDroppedAndItsPointerLeftOut) {
  const auto photo = testing::MakePhonePhoto(kWidth * 2, kHeight * 2,
                                             testing::PhoneLayout::kMinoltaPreview);
  const auto before = testing::ExiftoolTagsOf(photo.file);
  ASSERT_EQ(before.count("Minolta:PreviewImageStart"), 1u);
  const Shrunk shrunk = ShrinkOver(photo.file, KeepingMetadata());
  ASSERT_EQ(shrunk.outcome.status, PhotoStatus::kDone) << shrunk.outcome.detail;
  EXPECT_EQ(BytesAfterPicture(shrunk.output), 0u);
  EXPECT_NE(shrunk.outcome.note.find("1 camera preview picture dropped"), std::string::npos)
      << shrunk.outcome.note;
  const auto after = testing::ExiftoolTagsOf(shrunk.output);
  EXPECT_EQ(after.count("Minolta:PreviewImageStart"), 0u);
  EXPECT_EQ(after.count("Minolta:PreviewImageLength"), 0u);
  for (const char* key : {"IFD0:Make", "IFD0:Model", "Minolta:MakerNoteVersion"}) {
    EXPECT_EQ(after.count(key) ? after.at(key) : "", before.at(key)) << key;
  }
}

// FotoStation's records: both previews and the crop settings dropped, the IPTC record's
// datasets carried into the output's IPTC where the photo's own lacks them, read alike by
// exiv2 and exiftool; without --keep-metadata it goes with the rest.
TEST(FotoStationRecords, PreviewsAndCropDroppedIptcCarried) {
  const auto photo = testing::MakePhonePhoto(kWidth, kHeight, testing::PhoneLayout::kFotoStation);
  const Shrunk kept = ShrinkOver(photo.file, KeepingMetadata());
  ASSERT_EQ(kept.outcome.status, PhotoStatus::kDone) << kept.outcome.detail;
  EXPECT_EQ(BytesAfterPicture(kept.output), 0u);
  EXPECT_NE(kept.outcome.note.find("2 camera preview pictures dropped"), std::string::npos)
      << kept.outcome.note;
  EXPECT_NE(kept.outcome.unasked.find("crop and rotation settings dropped"), std::string::npos)
      << kept.outcome.unasked;
  EXPECT_EQ(testing::MetadataOf(kept.output)["Iptc.Application2.Caption"],
            testing::kTrailerCaption);
  const auto tags = testing::ExiftoolTagsOf(kept.output);
  EXPECT_EQ(tags.count("IPTC:Caption-Abstract") ? tags.at("IPTC:Caption-Abstract") : "",
            testing::kTrailerCaption);
  for (const auto& [key, value] : tags) EXPECT_FALSE(key.starts_with("FotoStation:")) << key;

  // The photo's own caption stays its own.
  const Bytes own = testing::WithIptcBlock(Jpeg(), testing::IimDataset(2, 120, "Own caption"));
  const Bytes both = testing::FotoStationPhoto(own, testing::JpegBytes(testing::MakePattern(80, 60)),
                                               testing::JpegBytes(testing::MakePattern(160, 120)),
                                               testing::IimDataset(2, 120, "Manager's caption") +
                                                   testing::IimDataset(2, 5, "Title"));
  const auto read = testing::MetadataOf(ShrinkOver(both, KeepingMetadata()).output);
  EXPECT_EQ(read.count("Iptc.Application2.Caption") ? read.at("Iptc.Application2.Caption") : "",
            "Own caption");
  EXPECT_EQ(read.count("Iptc.Application2.ObjectName") ? read.at("Iptc.Application2.ObjectName") : "",
            "Title");

  const Shrunk plain = ShrinkOver(photo.file);
  ASSERT_EQ(plain.outcome.status, PhotoStatus::kDone) << plain.outcome.detail;
  EXPECT_TRUE(testing::MetadataOf(plain.output).empty());
}

}  // namespace
}  // namespace shrinkwell
