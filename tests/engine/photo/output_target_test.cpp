// Where outputs go and how they are named, what is found there already, and results that
// are not smaller than their photo: one photo, or one small run, at a time.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "fixture_images.h"
#include "image/codec/heif_encoder.h"
#include "image/codec/image_decoder.h"
#include "image/stamp/output_stamp.h"
#include "photo/output_target.h"
#include "photo/photo_location.h"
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

// The names PlanOutputTarget gives, for each place an output may go.
struct PlanCase {
  const char* name;
  const char* photo;  // under the run's folder
  bool overwrite;
  bool output_folder;
  OutputFormat format;
  const char* path;  // the output's, relative to the run's parent; null: refused
  ImageFormat encoded;
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class PlanOutputTargetTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanOutputTargetTest, NamesTheOutput) {
  const PlanCase& c = GetParam();
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "photos/a/b");
  ShrinkSettings settings;
  settings.m_strFolder = dir / "photos";
  settings.m_bOverwrite = c.overwrite;
  settings.m_eFormat = c.format;
  if (c.output_folder) settings.m_strOutputFolder = dir / "out";
  const std::string photo_path = std::string(c.photo).starts_with("/")
                                     ? dir.path().string() + c.photo
                                     : dir / ("photos/" + std::string(c.photo));
  const PhotoLocation photo = LocatePhoto(photo_path);
  EXPECT_EQ(OutputFormatOf(photo.name, settings), c.encoded);
  OutputTarget target;
  std::string error;
  const bool planned = PlanOutputTarget(photo, settings, target, error);
  if (c.path == nullptr) {
    EXPECT_FALSE(planned);
    EXPECT_EQ(error, "the photo does not lie under the folder of the run");
    return;
  }
  ASSERT_TRUE(planned) << error;
  EXPECT_EQ(target.path, dir / c.path);
  EXPECT_EQ(target.name, target.path.substr(target.path.rfind('/') + 1));
  EXPECT_EQ(target.format, c.encoded);
  EXPECT_EQ(target.over_photo, c.overwrite && !c.output_folder);
  EXPECT_EQ(target.in_output_folder, c.output_folder);
  // The output folder is still to be made: no folder is open for it yet.
  EXPECT_EQ(target.folder == nullptr, c.output_folder);
}

INSTANTIATE_TEST_SUITE_P(
    Places, PlanOutputTargetTest,
    ::testing::Values(
        PlanCase{"Beside", "a/IMG_1.jpg", false, false, OutputFormat::kJpeg,
                 "photos/a/IMG_1.jpg.small.jpg", ImageFormat::kJpeg},
        PlanCase{"BesideWebp", "a/IMG_1.png", false, false, OutputFormat::kWebp,
                 "photos/a/IMG_1.png.small.webp", ImageFormat::kWebp},
        PlanCase{"OverThePhotoInItsOwnFormat", "a/IMG_1.PNG", true, false, OutputFormat::kWebp,
                 "photos/a/IMG_1.PNG", ImageFormat::kPng},
        PlanCase{"OutputFolderSameFormat", "a/b/IMG_1.jpg", false, true, OutputFormat::kJpeg,
                 "out/a/b/IMG_1.jpg", ImageFormat::kJpeg},
        PlanCase{"OutputFolderOtherFormat", "a/b/IMG_2.HEIC", false, true, OutputFormat::kJpeg,
                 "out/a/b/IMG_2.HEIC.jpg", ImageFormat::kJpeg},
        PlanCase{"OutputFolderOverwriteIgnored", "a/IMG_3.png", true, true, OutputFormat::kJpeg,
                 "out/a/IMG_3.png.jpg", ImageFormat::kJpeg},
        PlanCase{"NotUnderTheRun", "/elsewhere.jpg", false, true, OutputFormat::kJpeg, nullptr,
                 ImageFormat::kJpeg}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return info.param.name; });

TEST(OpenTargetFolderTest, MakesTheMissingFoldersAndSaysWhichItMade) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "photos/a/b");
  std::filesystem::create_directories(dir.path() / "out/a");
  ShrinkSettings settings;
  settings.m_strFolder = dir / "photos";
  settings.m_strOutputFolder = dir / "out";
  const PhotoLocation photo = LocatePhoto(dir / "photos/a/b/p.jpg");
  OutputTarget target;
  std::string error;
  ASSERT_TRUE(PlanOutputTarget(photo, settings, target, error)) << error;
  EXPECT_FALSE(OpenTargetFolder(photo, settings, target, false, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out/a/b"));
  EXPECT_TRUE(TargetLooksWritable(photo, settings, target, error)) << error;
  std::vector<std::string> made;
  const auto folder = OpenTargetFolder(photo, settings, target, true, error, &made);
  ASSERT_TRUE(folder && folder->valid()) << error;
  EXPECT_EQ(made, std::vector<std::string>{dir / "out/a/b"});  // out/a was there
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "out/a/b"));
}

}  // namespace
}  // namespace shrinkwell
