// Where outputs go and how they are named, what is found there already, and results that
// are not smaller than their photo: one photo, or one small run, at a time.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "fixture_images.h"
#include "image/codec/heif_encoder.h"
#include "image/codec/image_decoder.h"
#include "image/stamp/output_stamp.h"
#include "photo/shrink_photo.h"
#include "recording_report.h"
#include "run/shrink_run.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using testing::RecordingReport;
using testing::TempDir;

// Where an output goes and what it is, one photo at a time.
struct NamingCase {
  const char* name;
  std::string photo;  // relative to the folder of the run
  OutputFormat format;
  bool output_folder;
  std::string output;  // relative to the output folder, or to the run's folder beside
  ImageFormat written;
};

class OutputNaming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(OutputNaming, PutsTheOutputWhereItsNameSays) {
  const NamingCase& c = GetParam();
  if (c.written == ImageFormat::kAvif && !HeifEncoderAvailable(c.written)) {
    GTEST_SKIP() << "no AVIF encoder";
  }
  TempDir dir;
  const std::string root = dir / "photos";
  const std::string out = dir / "out";
  fs::create_directories(fs::path(root + "/" + c.photo).parent_path());
  const auto original = testing::JpegBytes(testing::MakePattern(1200, 900, 5));
  testing::WriteBytes(root + "/" + c.photo, original);
  ShrinkSettings settings;
  settings.m_strFolder = root;
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 1000;
  settings.m_eFormat = c.format;
  if (c.output_folder) settings.m_strOutputFolder = out;
  WrittenFiles written;
  const PhotoOutcome outcome = ShrinkPhoto(LocatePhoto(root + "/" + c.photo), settings, written);
  ASSERT_EQ(outcome.status, PhotoStatus::kDone) << outcome.detail;
  const std::string expected = (c.output_folder ? out : root) + "/" + c.output;
  EXPECT_EQ(outcome.output_path, expected);
  const auto bytes = testing::ReadBytes(expected);
  EXPECT_EQ(SniffFormat(bytes), c.written);
  const auto marker = ReadOutputStamp(bytes);
  ASSERT_TRUE(marker.has_value());
  EXPECT_EQ(marker->output_width, 600);
  EXPECT_EQ(marker->source_bytes, static_cast<std::int64_t>(original.size()));
  EXPECT_EQ(testing::ReadBytes(root + "/" + c.photo), original);
}

void PrintTo(const NamingCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Names, OutputNaming,
    ::testing::Values(NamingCase{"BesideJpeg", "p.jpg", OutputFormat::kJpeg, false,
                                 "p.jpg.small.jpg", ImageFormat::kJpeg},
                      NamingCase{"BesideWebp", "p.jpg", OutputFormat::kWebp, false,
                                 "p.jpg.small.webp", ImageFormat::kWebp},
                      NamingCase{"BesideAvif", "p.jpg", OutputFormat::kAvif, false,
                                 "p.jpg.small.avif", ImageFormat::kAvif},
                      NamingCase{"FolderSameFormat", "a/b/IMG_1.jpg", OutputFormat::kJpeg, true,
                                 "a/b/IMG_1.jpg", ImageFormat::kJpeg},
                      NamingCase{"FolderSameFormatOtherSpelling", "IMG_3.JPEG", OutputFormat::kJpeg,
                                 true, "IMG_3.JPEG", ImageFormat::kJpeg},
                      NamingCase{"FolderOtherFormat", "a/b/IMG_2.HEIC", OutputFormat::kJpeg, true,
                                 "a/b/IMG_2.HEIC.jpg", ImageFormat::kJpeg},
                      NamingCase{"FolderWebp", "x/y/z/p.jpg", OutputFormat::kWebp, true,
                                 "x/y/z/p.jpg.webp", ImageFormat::kWebp},
                      NamingCase{"FolderWebpSameFormat", "p.webp", OutputFormat::kWebp, true,
                                 "p.webp", ImageFormat::kWebp}),
    [](const auto& info) { return std::string(info.param.name); });

// In an output folder, a file this program did not write is never replaced; one it wrote
// for an older state of the photo is.
TEST(OutputFolder, ReplacesOnlyWhatThisProgramWrote) {
  for (const bool ours : {false, true}) {
    TempDir dir;
    const std::string root = dir / "photos";
    fs::create_directories(root);
    fs::create_directories(dir / "out");
    testing::WriteBytes(root + "/p.jpg", testing::JpegBytes(testing::MakePattern(1200, 900)));
    auto there = testing::JpegBytes(testing::MakePattern(300, 200, 7));
    std::string error;
    OutputStamp older{1200, 900, 1, 1, 0, {.m_fScale = 0.5f}, 600, 450};
    if (ours) ASSERT_TRUE(StampOutput(there, ImageFormat::kJpeg, older, error)) << error;
    testing::WriteBytes(dir / "out/p.jpg", there);
    ShrinkSettings settings;
    settings.m_strFolder = root;
    settings.m_strOutputFolder = dir / "out";
    settings.m_fScale = 0.5f;
    settings.m_nSideThreshold = 1000;
    RecordingReport report;
    ShrinkRun run(settings, report, 1);
    run.WalkFolder(root);
    const auto lines = report.lines();
    if (ours) {
      EXPECT_EQ(run.Counts().done, 1);
      EXPECT_NE(testing::ReadBytes(dir / "out/p.jpg"), there);
    } else {
      EXPECT_EQ(lines.back(), "[ERROR] " + root + "/p.jpg Can not Save!");
      EXPECT_EQ(testing::ReadBytes(dir / "out/p.jpg"), there);
      EXPECT_EQ(run.SavedKB(), 0.0);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);
  }
}

// A result not smaller than the photo: written with a negative saving by default, passed by
// with skip-larger (the photo stays as it is, nothing is written).
TEST(SkipLarger, PassesByAResultThatIsNotSmaller) {
  for (const bool skip : {false, true}) {
    TempDir dir;
    const std::string photo = dir / "p.png";
    // Stripes one pixel wide pack into a few bytes of PNG (every row repeats the one above)
    // and into far more of JPEG (every block is all high frequencies).
    Image stripes = testing::MakeConstant(1200, 900, 40, 90, 160);
    for (int y = 0; y < stripes.height; ++y)
      for (int x = 1; x < stripes.width; x += 2) stripes.Row(y)[4 * x] = 240;
    const auto original = testing::PngBytes(stripes, {PNG_COLOR_TYPE_RGB, 8});
    testing::WriteBytes(photo, original);
    testing::WriteBytes(dir / "q.jpg", testing::JpegBytes(testing::MakePattern(1200, 900),
                                                          testing::JpegKind::kBaseline, 98));
    ShrinkSettings settings;
    settings.m_strFolder = dir.path();
    settings.m_nSideThreshold = 1000;
    settings.m_bSkipLarger = skip;
    WrittenFiles written;
    const PhotoOutcome grown = ShrinkPhoto(LocatePhoto(photo), settings, written);
    const PhotoOutcome shrunk = ShrinkPhoto(LocatePhoto(dir / "q.jpg"), settings, written);
    EXPECT_EQ(shrunk.status, PhotoStatus::kDone) << "skip " << skip;
    EXPECT_TRUE(fs::exists(dir / "q.jpg.small.jpg"));
    EXPECT_EQ(testing::ReadBytes(photo), original);
    if (skip) {
      EXPECT_EQ(FormatOutcomeLine(grown), "[PASS] " + photo + ", 1200, 900");
      EXPECT_EQ(grown.pass_reason, PassReason::kNotSmaller);
      EXPECT_FALSE(fs::exists(photo + ".small.jpg"));
    } else {
      ASSERT_EQ(grown.status, PhotoStatus::kDone);
      EXPECT_LT(grown.SavingKB(), 0.0);
      EXPECT_EQ(grown.TallyKB(), 0.0);
      EXPECT_TRUE(fs::exists(photo + ".small.jpg"));
    }
  }
}

}  // namespace
}  // namespace shrinkwell
