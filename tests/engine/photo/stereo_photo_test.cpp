// A stereo photo (an .mpo of two eyes) end to end: beside it, one JPEG holding both eyes in
// their order, reduced to the same sides and upright the same way, behind an MPF index that
// our reader and exiftool both read; over an .mpo, an MPO in its place; a second run writes
// nothing; an output of one picture, or eyes of two sizes, pass the photo by untouched; under
// --target and --max-size both eyes are at the quality searched for, and step down together.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "fixture_metadata.h"
#include "fixture_stereo.h"
#include "image/jpeg/jpeg_layout.h"
#include "image/jpeg_extras/mpf_index.h"
#include "output_quality.h"
#include "photo/photo_extras.h"
#include "photo/shrink_photo.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWidth = 2400, kHeight = 1800;

ShrinkSettings Settings() {
  ShrinkSettings settings;
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 1000;
  return settings;
}

struct Shrunk {
  PhotoOutcome outcome;
  Bytes photo;   // the photo's file afterwards
  Bytes output;  // the output's, when one was written beside it
};

Shrunk ShrinkIn(testing::TempDir& dir, const std::string& name, const ShrinkSettings& settings) {
  const std::string path = dir / name;
  WrittenFiles written;
  Shrunk run{ShrinkPhoto(LocatePhoto(path), settings, written), testing::ReadBytes(path), {}};
  if (!run.outcome.output_path.empty() && run.outcome.output_path != path &&
      std::filesystem::exists(run.outcome.output_path)) {
    run.output = testing::ReadBytes(run.outcome.output_path);
  }
  return run;
}

// The pictures of an output, decoded: the first, then each its MPF index names after it.
std::vector<Image> Pictures(const Bytes& file) {
  std::vector<Image> pictures;
  std::string error;
  pictures.push_back(testing::DecodeBytes(file, error));
  const MpfIndex index = ReadMpfIndex(file);
  for (std::size_t i = 1; i < index.pictures.size(); ++i) {
    const MpfPicture& p = index.pictures[i];
    pictures.push_back(
        testing::DecodeBytes(Bytes(file.begin() + static_cast<std::ptrdiff_t>(p.begin),
                                   file.begin() + static_cast<std::ptrdiff_t>(p.begin + p.size)),
                             error));
  }
  return pictures;
}

// The quantisation tables of each picture of an output, its DQT segments' payloads in order:
// two pictures encoded at one quality hold the same, and the first's changes with its quality.
std::vector<std::string> QuantisationOf(const Bytes& file) {
  constexpr std::uint8_t kDqt = 0xDB;
  std::vector<std::string> tables;
  for (const MpfPicture& p : ReadMpfIndex(file).pictures) {
    const std::span<const std::uint8_t> picture(file.data() + p.begin, p.size);
    std::string dqt;
    for (const JpegSegment& segment : JpegHeaderSegments(picture)) {
      if (segment.marker == kDqt) dqt += segment.payload;
    }
    tables.push_back(dqt);
  }
  return tables;
}

// Both eyes in their order at `width` × `height`, the index keeping the source's types and
// the first picture's stereo attributes, read alike by exiftool.
void ExpectPairOf(const Bytes& output, int width, int height) {
  const MpfIndex index = ReadMpfIndex(output);
  ASSERT_TRUE(index.valid);
  ASSERT_EQ(index.pictures.size(), 2u);
  EXPECT_EQ(index.pictures[0].attribute, testing::kStereoFirstAttribute);
  EXPECT_EQ(index.pictures[1].attribute, testing::kStereoSecondAttribute);
  EXPECT_EQ(index.pictures[1].begin + index.pictures[1].size, output.size());
  const std::vector<Image> eyes = Pictures(output);
  ASSERT_EQ(eyes.size(), 2u);
  for (const Image& eye : eyes) {
    EXPECT_EQ(eye.width, width);
    EXPECT_EQ(eye.height, height);
  }
  EXPECT_EQ(testing::EyeOf(eyes[0]), -1);
  EXPECT_EQ(testing::EyeOf(eyes[1]), 1);

  const auto tags = testing::ExiftoolTagsOf(output);
  EXPECT_EQ(tags.at("MPF0:NumberOfImages"), "2");
  EXPECT_EQ(tags.at("MPImage1:MPImageType"), "Multi-frame Disparity");
  EXPECT_EQ(tags.at("MPImage2:MPImageType"), "Multi-frame Disparity");
  EXPECT_EQ(tags.at("MPImage1:MPImageFlags"), "Representative image");
  EXPECT_EQ(tags.at("MPF0:BaselineLength"), std::to_string(testing::kStereoBaselineMm));
  std::string error;
  const Image second = testing::DecodeBytes(testing::ExiftoolBinaryOf(output, "MPImage2"), error);
  EXPECT_EQ(second.width, width) << error;
  EXPECT_EQ(second.height, height);
  EXPECT_EQ(testing::EyeOf(second), 1);
}

TEST(StereoPhoto, BesideItBothEyesGoIntoOneJpegAndASecondRunWritesNothing) {
  testing::TempDir dir;
  const Bytes photo = testing::MakeStereoPhoto(kWidth, kHeight).file;
  testing::WriteBytes(dir / "pair.mpo", photo);
  const Shrunk first = ShrinkIn(dir, "pair.mpo", Settings());
  ASSERT_EQ(first.outcome.status, PhotoStatus::kDone) << first.outcome.detail;
  EXPECT_EQ(first.outcome.output_path, dir / "pair.mpo.small.jpg");
  EXPECT_EQ(first.photo, photo);
  ExpectPairOf(first.output, kWidth / 2, kHeight / 2);

  const Shrunk second = ShrinkIn(dir, "pair.mpo", Settings());
  EXPECT_EQ(second.outcome.status, PhotoStatus::kPassed);
  EXPECT_EQ(second.outcome.pass_reason, PassReason::kUpToDate);
  EXPECT_EQ(testing::ReadBytes(dir / "pair.mpo.small.jpg"), first.output);
}

TEST(StereoPhoto, OverAnMpoAnMpoAndASecondRunWritesNothing) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "pair.MPO", testing::MakeStereoPhoto(kWidth, kHeight).file);
  ShrinkSettings settings = Settings();
  settings.m_bOverwrite = 1;
  const Shrunk first = ShrinkIn(dir, "pair.MPO", settings);
  ASSERT_EQ(first.outcome.status, PhotoStatus::kDone) << first.outcome.detail;
  ExpectPairOf(first.photo, kWidth / 2, kHeight / 2);
  const Shrunk second = ShrinkIn(dir, "pair.MPO", settings);
  EXPECT_EQ(second.outcome.pass_reason, PassReason::kOurOutput);
  EXPECT_EQ(second.photo, first.photo);
}

// A stereo pair is never turned eye by eye: the first picture's EXIF orientation uprights
// both.
TEST(StereoPhoto, BothEyesAreTurnedAsTheFirstIs) {
  testing::TempDir dir;
  const testing::StereoPhoto pair = testing::MakeStereoPhoto(kWidth, kHeight);
  testing::WriteBytes(dir / "pair.mpo",
                      testing::StereoMpo(testing::WithExifOrientation(pair.left, 6), pair.right));
  const Shrunk run = ShrinkIn(dir, "pair.mpo", Settings());
  ASSERT_EQ(run.outcome.status, PhotoStatus::kDone) << run.outcome.detail;
  ExpectPairOf(run.output, kHeight / 2, kWidth / 2);
}

struct QualityCase {
  const char* name;
  int target;          // --target; 0: none
  double limit_share;  // --max-size as this share of the output a plain run writes; 0: none
  bool shrink;         // --max-size-shrink
};

void PrintTo(const QualityCase& c, std::ostream* os) { *os << c.name; }

class StereoQuality : public ::testing::TestWithParam<QualityCase> {};

TEST_P(StereoQuality, BothEyesAreAtTheQualitySearchedFor) {
  const QualityCase& c = GetParam();
  testing::TempDir dir;
  // Eyes with detail, whose size follows the quality (one colour each barely changes).
  testing::WriteBytes(dir / "pair.mpo",
                      testing::StereoMpo(testing::JpegBytes(testing::MakeScene(kWidth, kHeight, 1)),
                                         testing::JpegBytes(testing::MakeScene(kWidth, kHeight, 2))));
  const Shrunk plain = ShrinkIn(dir, "pair.mpo", Settings());
  ASSERT_EQ(plain.outcome.status, PhotoStatus::kDone) << plain.outcome.detail;
  std::filesystem::remove(plain.outcome.output_path);
  ShrinkSettings settings = Settings();
  settings.m_nTargetScore = c.target;
  settings.m_nMaxBytes = static_cast<std::int64_t>(plain.output.size() * c.limit_share);
  settings.m_bMaxSizeShrink = c.shrink;
  const Shrunk run = ShrinkIn(dir, "pair.mpo", settings);
  ASSERT_EQ(run.outcome.status, PhotoStatus::kDone) << run.outcome.detail;
  // The search moved off the run's own quality, or the eyes would agree anyway.
  ASSERT_NE(run.outcome.quality, kJpegQuality);
  ASSERT_EQ(QuantisationOf(plain.output).size(), 2u);
  ASSERT_NE(QuantisationOf(run.output)[0], QuantisationOf(plain.output)[0]);
  const std::vector<std::string> tables = QuantisationOf(run.output);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_FALSE(tables[0].empty());
  EXPECT_EQ(tables[0], tables[1]);
  if (settings.m_nMaxBytes > 0) {
    EXPECT_LE(run.output.size(), static_cast<std::uint64_t>(settings.m_nMaxBytes));
  }
  for (const Image& eye : Pictures(run.output)) {
    EXPECT_EQ(eye.width, run.outcome.new_width);
    EXPECT_EQ(eye.height, run.outcome.new_height);
  }
  if (c.shrink) EXPECT_LT(run.outcome.new_width, kWidth / 2);  // the sides did step down
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StereoQuality,
    ::testing::Values(QualityCase{"Target", 70, 0, false},
                      QualityCase{"MaxSize", 0, 0.8, false},
                      QualityCase{"MaxSizeStepsBothEyesDown", 0, 0.3, true}),
    [](const ::testing::TestParamInfo<QualityCase>& info) { return info.param.name; });

struct PassCase {
  const char* name;
  bool eyes_differ;  // the right eye a pixel narrower
  OutputFormat format;
  UncarriedPart part;
  const char* reason;  // a part of the detail
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class StereoPassedBy : public ::testing::TestWithParam<PassCase> {};

TEST_P(StereoPassedBy, ThePhotoStaysAsItWasWithTheReason) {
  const PassCase& c = GetParam();
  testing::TempDir dir;
  const testing::StereoPhoto pair = testing::MakeStereoPhoto(kWidth, kHeight);
  const Bytes photo = c.eyes_differ
                          ? testing::StereoMpo(pair.left, testing::JpegBytes(testing::MakeConstant(
                                                              kWidth - 1, kHeight, 40, 40, 200)))
                          : pair.file;
  testing::WriteBytes(dir / "pair.mpo", photo);
  ShrinkSettings settings = Settings();
  settings.m_eFormat = c.format;
  const Shrunk run = ShrinkIn(dir, "pair.mpo", settings);
  EXPECT_EQ(run.outcome.status, PhotoStatus::kPassed);
  EXPECT_EQ(run.outcome.pass_reason, PassReason::kCannotCarry);
  EXPECT_EQ(run.outcome.uncarried, c.part);
  EXPECT_NE(run.outcome.detail.find(c.reason), std::string::npos) << run.outcome.detail;
  EXPECT_EQ(run.photo, photo);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator{}),
            1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StereoPassedBy,
    ::testing::Values(PassCase{"WebpHoldsOnePicture", false, OutputFormat::kWebp,
                               UncarriedPart::kStereoPair,
                               "a WebP output cannot hold its second picture"},
                      PassCase{"AvifHoldsOnePicture", false, OutputFormat::kAvif,
                               UncarriedPart::kStereoPair,
                               "an AVIF output cannot hold its second picture"},
                      PassCase{"EyesOfTwoSizes", true, OutputFormat::kJpeg, UncarriedPart::kOther,
                               "two pictures differ in size (2400x1800 and 2399x1800)"}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shrinkwell
