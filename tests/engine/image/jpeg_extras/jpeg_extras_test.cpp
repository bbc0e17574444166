// Phone photos through a shrink: a Motion Photo's video and an Ultra HDR gain map go into the
// output (the video byte for byte, the gain map reduced with the photo), the XMP and MPF that
// point at them stay true, the drop options take them out, and what an output cannot carry
// leaves the photo as it was, with the reason. The parts' own readers and writers are in
// phone_xmp_test.cpp and seft_trailer_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fixture_images.h"
#include "fixture_phone_photos.h"
#include "image/jpeg_extras/jpeg_extras.h"
#include "image/jpeg/jpeg_layout.h"
#include "image/jpeg_extras/mpf_index.h"
#include "image/jpeg_extras/phone_xmp.h"
#include "image/metadata/jpeg_xmp.h"
#include "image/pixels/area_resampler.h"
#include "image/pixels/orientation.h"
#include "photo/photo_extras.h"
#include "photo/shrink_photo.h"

namespace shrinkwell {
namespace {

using testing::Bytes;
using testing::PhoneLayout;

constexpr int kWidth = 1200, kHeight = 900;

struct Shrunk {
  PhotoOutcome outcome;
  Bytes photo;   // as the photo stood before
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
  Shrunk shrunk{ShrinkPhoto(LocatePhoto(path), settings, written), photo, {}};
  shrunk.output = testing::ReadBytes(path);
  return shrunk;
}

Bytes AfterPicture(const Bytes& file) {
  const auto end = JpegPictureEnd(file);
  return end ? Bytes(file.begin() + static_cast<std::ptrdiff_t>(*end), file.end()) : Bytes{};
}

bool EndsWith(const Bytes& file, const Bytes& tail) {
  return !tail.empty() && file.size() >= tail.size() &&
         std::equal(tail.begin(), tail.end(), file.end() - static_cast<std::ptrdiff_t>(tail.size()));
}

bool Holds(const Bytes& file, const Bytes& part) {
  return !part.empty() && std::search(file.begin(), file.end(), part.begin(), part.end()) != file.end();
}

// The gain map an output's MPF index names, and the GainMap length its XMP states.
struct OutputGainMap {
  Bytes jpeg;
  std::size_t stated_length = 0;
};

OutputGainMap GainMapOf(const Bytes& output) {
  OutputGainMap found;
  const MpfIndex index = ReadMpfIndex(output);
  if (!index.valid || index.pictures.size() != 2) return found;
  const MpfPicture& picture = index.pictures[1];
  found.jpeg.assign(output.begin() + static_cast<std::ptrdiff_t>(picture.begin),
                    output.begin() + static_cast<std::ptrdiff_t>(picture.begin + picture.size));
  const PhoneXmp xmp = ReadPhoneXmp(ReadJpegXmp(output).main);
  if (const ContainerItem* item = xmp.Item("GainMap")) found.stated_length = item->length;
  return found;
}

struct LayoutCase {
  const char* name;
  PhoneLayout layout;
  bool carries_video;
  bool carries_gain_map;
  bool nothing_after;  // the output ends with its picture
};

class PhoneLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PhoneLayouts, OverwrittenPhotoKeepsWhatItHolds) {
  const LayoutCase& c = GetParam();
  const auto phone = testing::MakePhonePhoto(kWidth, kHeight, c.layout);
  const Shrunk shrunk = ShrinkOver(phone.file);
  ASSERT_EQ(shrunk.outcome.status, PhotoStatus::kDone) << shrunk.outcome.detail;
  EXPECT_EQ(shrunk.outcome.new_width, kWidth / 2);
  const JpegExtras extras = ReadJpegExtras(shrunk.output);
  EXPECT_TRUE(extras.unknown.empty()) << extras.unknown;
  if (c.carries_video) {
    // Byte for byte where the photo's own XMP or trailer finds it: last in the file, or in
    // the trailer that ends it.
    if (c.layout == PhoneLayout::kMotionSeft) {
      EXPECT_TRUE(Holds(shrunk.output, phone.video));
    } else {
      EXPECT_TRUE(EndsWith(shrunk.output, phone.video));
    }
    EXPECT_TRUE(extras.motion);
    const Bytes before = AfterPicture(phone.file);
    if (c.layout != PhoneLayout::kUltraHdrMotion) EXPECT_EQ(AfterPicture(shrunk.output), before);
  }
  if (c.carries_gain_map) {
    const OutputGainMap gain_map = GainMapOf(shrunk.output);
    ASSERT_FALSE(gain_map.jpeg.empty());
    EXPECT_EQ(gain_map.stated_length, gain_map.jpeg.size());
    EXPECT_FALSE(ReadPhoneXmp(ReadJpegXmp(gain_map.jpeg).main).gain_map_version.empty());
  }
  if (c.nothing_after) EXPECT_TRUE(AfterPicture(shrunk.output).empty());
  if (c.layout == PhoneLayout::kMpfPreview) {
    EXPECT_FALSE(ReadMpfIndex(shrunk.output).present);
    EXPECT_NE(shrunk.outcome.note.find("preview"), std::string::npos) << shrunk.outcome.note;
  }
}

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Layouts, PhoneLayouts,
    ::testing::Values(LayoutCase{"MotionGoogle", PhoneLayout::kMotionGoogle, true, false, false},
                      LayoutCase{"MicroVideo", PhoneLayout::kMicroVideo, true, false, false},
                      LayoutCase{"MotionSeft", PhoneLayout::kMotionSeft, true, false, false},
                      LayoutCase{"UltraHdr", PhoneLayout::kUltraHdr, false, true, false},
                      LayoutCase{"UltraHdrMotion", PhoneLayout::kUltraHdrMotion, true, true, false},
                      LayoutCase{"MpfPreview", PhoneLayout::kMpfPreview, false, false, true},
                      LayoutCase{"Zeros", PhoneLayout::kTrailerZeros, false, false, true},
                      LayoutCase{"Ones", PhoneLayout::kTrailerOnes, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A camera's preview appended after the picture (as Minolta's maker note names it) is made
// from the photo and dropped like an MPF preview; an appended picture as large as the photo
// is not known to be one, and passes the photo by.
TEST(AppendedPicture, APreviewIsDroppedAnythingAsLargePassesThePhotoBy) {
  const Bytes jpeg = testing::JpegBytes(testing::MakePattern(kWidth, kHeight));
  Bytes preview(700, 0x00);
  const Bytes small = testing::JpegBytes(testing::MakePattern(320, 240, 4));
  preview.insert(preview.end(), small.begin(), small.end());
  const Shrunk dropped = ShrinkOver(testing::WithTrailer(jpeg, preview));
  ASSERT_EQ(dropped.outcome.status, PhotoStatus::kDone) << dropped.outcome.detail;
  EXPECT_TRUE(AfterPicture(dropped.output).empty());
  EXPECT_NE(dropped.outcome.note.find("preview"), std::string::npos) << dropped.outcome.note;

  const Bytes twin = testing::JpegBytes(testing::MakePattern(kWidth, kHeight, 4));
  const Shrunk passed = ShrinkOver(testing::WithTrailer(jpeg, twin));
  EXPECT_EQ(passed.outcome.status, PhotoStatus::kPassed);
  EXPECT_EQ(passed.outcome.pass_reason, PassReason::kCannotCarry);
  EXPECT_EQ(passed.outcome.uncarried, UncarriedPart::kUnknownTrailing);  // --drop-trailing
  EXPECT_EQ(passed.output, passed.photo);
}

// A Motion Photo's lengths are checked, never trimmed to fit: a video length a few bytes off
// either way passes the photo by with the reason (an MP4 begins with zero bytes, which a
// length a few bytes short would leave before the video as if they were padding), and so
// does padding before the video other than the Primary item's Item:Padding, which is kept.
TEST(MotionPhotoLengths, AnyMismatchPassesThePhotoByDeclaredPaddingIsKept) {
  const Bytes jpeg = testing::JpegBytes(testing::MakePattern(kWidth, kHeight));
  const Bytes video = testing::FakeMp4();
  struct Case {
    const char* name;
    testing::MotionLayout layout;  // length error, the Primary's Item:Padding, the gap
    bool carried;
  };
  for (const Case& c : {
           Case{"1 short", {-1}, false},
           Case{"2 short", {-2}, false},
           Case{"3 short", {-3}, false},
           Case{"1 long", {1}, false},
           Case{"2 long", {2}, false},
           Case{"3 long", {3}, false},
           Case{"3 short after declared padding", {-3, 8, 8}, false},
           Case{"3 long into declared padding", {3, 8, 8}, false},
           Case{"padding as declared", {0, 8, 8}, true},
           Case{"padding where none is declared", {0, std::nullopt, 8}, false},
           Case{"less padding than declared", {0, 8, 4}, false},
       }) {
    SCOPED_TRACE(c.name);
    const Shrunk shrunk = ShrinkOver(testing::GoogleMotionPhoto(jpeg, video, c.layout));
    if (c.carried) {
      ASSERT_EQ(shrunk.outcome.status, PhotoStatus::kDone) << shrunk.outcome.detail;
      // The padding and the video, byte for byte, as the output's XMP still says.
      EXPECT_EQ(AfterPicture(shrunk.output), AfterPicture(shrunk.photo));
      EXPECT_TRUE(EndsWith(shrunk.output, video));
      EXPECT_TRUE(ReadJpegExtras(shrunk.output).unknown.empty());
      continue;
    }
    EXPECT_EQ(shrunk.outcome.status, PhotoStatus::kPassed);
    EXPECT_EQ(shrunk.outcome.pass_reason, PassReason::kCannotCarry);
    // Lengths that do not add up are no video a choice could drop.
    EXPECT_EQ(shrunk.outcome.uncarried, UncarriedPart::kOther);
    EXPECT_NE(shrunk.outcome.detail.find("Motion Photo"), std::string::npos)
        << shrunk.outcome.detail;
    EXPECT_EQ(shrunk.output, shrunk.photo);
  }
}

// The gain map is the original's area average at the photo's scale, turned as the photo is.
TEST(PhoneGainMap, IsTheAreaAverageOfTheOriginalTurnedWithThePhoto) {
  for (const int orientation : {1, 6}) {
    SCOPED_TRACE(orientation);
    auto phone = testing::MakePhonePhoto(kWidth, kHeight, PhoneLayout::kUltraHdr);
    if (orientation != 1) phone.file = testing::WithExifOrientation(phone.file, orientation);
    const Shrunk shrunk = ShrinkOver(phone.file);
    ASSERT_EQ(shrunk.outcome.status, PhotoStatus::kDone) << shrunk.outcome.detail;
    const Image& original = phone.gain_map.pixels;
    AreaResampler resampler(original.width / 2, original.height / 2);
    resampler.Begin(original.width, original.height);
    for (int y = 0; y < original.height; ++y) resampler.PushRow(original.Row(y));
    Image expected = resampler.Take();
    if (orientation == 6) expected = ApplyOrientation(std::move(expected), Orientation::kRotate90);
    std::string error;
    const Image got = testing::DecodeBytes(GainMapOf(shrunk.output).jpeg, error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(got.width, expected.width);
    EXPECT_EQ(got.height, expected.height);
    EXPECT_LT(testing::MeanDifference(got, expected), 2.0);
  }
}

// What the user asked to drop goes; what a format cannot carry passes the photo by, unless
// dropped; data nobody knows passes it by whatever was asked.
struct ChoiceCase {
  const char* name;
  PhoneLayout layout;
  bool drop_motion, drop_hdr;
  OutputFormat format;  // beside the photo when not JPEG
  bool passed;
  bool carries_anything;  // anything after the output's picture
};

class PhoneChoices : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(PhoneChoices, DropOrPassBy) {
  const ChoiceCase& c = GetParam();
  const auto phone = testing::MakePhonePhoto(kWidth, kHeight, c.layout);
  testing::TempDir dir;
  const std::string path = dir / "p.jpg";
  testing::WriteBytes(path, phone.file);
  ShrinkSettings settings;
  settings.m_strFolder = dir.path().string();
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 1000;
  settings.m_bDropMotion = c.drop_motion;
  settings.m_bDropHdr = c.drop_hdr;
  settings.m_eFormat = c.format;
  settings.m_bOverwrite = c.format == OutputFormat::kJpeg;
  WrittenFiles written;
  const PhotoOutcome outcome = ShrinkPhoto(LocatePhoto(path), settings, written);
  if (c.passed) {
    EXPECT_EQ(outcome.status, PhotoStatus::kPassed);
    EXPECT_EQ(outcome.pass_reason, PassReason::kCannotCarry);
    EXPECT_FALSE(outcome.detail.empty());
    // The part named, so that a front offers the drop that helps, and none where none does.
    const UncarriedPart part =
        c.layout == PhoneLayout::kMotionGoogle ? UncarriedPart::kMotionVideo
        : c.layout == PhoneLayout::kUltraHdr   ? UncarriedPart::kGainMap
                                               : UncarriedPart::kUnknownTrailing;
    EXPECT_EQ(outcome.uncarried, part);
    EXPECT_EQ(testing::ReadBytes(path), phone.file);
    EXPECT_TRUE(outcome.output_path.empty() || !std::filesystem::exists(outcome.output_path));
    return;
  }
  ASSERT_EQ(outcome.status, PhotoStatus::kDone) << outcome.detail;
  const Bytes output = testing::ReadBytes(outcome.output_path);
  if (c.format != OutputFormat::kJpeg) return;  // nothing to carry was left
  EXPECT_EQ(!AfterPicture(output).empty(), c.carries_anything);
  const PhoneXmp xmp = ReadPhoneXmp(ReadJpegXmp(output).main);
  if (c.drop_motion) {
    EXPECT_FALSE(xmp.motion_photo || xmp.micro_video);
    EXPECT_EQ(xmp.Item("MotionPhoto"), nullptr);
    EXPECT_NE(outcome.note.find("--drop-motion"), std::string::npos);
  }
  if (c.drop_hdr) {
    EXPECT_TRUE(xmp.gain_map_version.empty());
    EXPECT_FALSE(ReadMpfIndex(output).present);
    EXPECT_NE(outcome.note.find("--drop-hdr"), std::string::npos);
  }
  EXPECT_LT(output.size(), phone.file.size());
}

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

constexpr auto kJpeg = OutputFormat::kJpeg, kWebp = OutputFormat::kWebp;
INSTANTIATE_TEST_SUITE_P(
    Choices, PhoneChoices,
    ::testing::Values(
        ChoiceCase{"DropGoogleVideo", PhoneLayout::kMotionGoogle, true, false, kJpeg, false, false},
        ChoiceCase{"DropMicroVideo", PhoneLayout::kMicroVideo, true, false, kJpeg, false, false},
        ChoiceCase{"DropSeftVideo", PhoneLayout::kMotionSeft, true, false, kJpeg, false, false},
        ChoiceCase{"DropGainMap", PhoneLayout::kUltraHdr, false, true, kJpeg, false, false},
        ChoiceCase{"DropGainMapKeepVideo", PhoneLayout::kUltraHdrMotion, false, true, kJpeg, false,
                   true},
        ChoiceCase{"DropVideoKeepGainMap", PhoneLayout::kUltraHdrMotion, true, false, kJpeg, false,
                   true},
        ChoiceCase{"VideoIntoWebp", PhoneLayout::kMotionGoogle, false, false, kWebp, true, false},
        ChoiceCase{"GainMapIntoWebp", PhoneLayout::kUltraHdr, false, false, kWebp, true, false},
        ChoiceCase{"DroppedIntoWebp", PhoneLayout::kUltraHdrMotion, true, true, kWebp, false, false},
        ChoiceCase{"UnknownTrailer", PhoneLayout::kTrailerUnknown, true, true, kJpeg, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shrinkwell
