// Running again over the same folder, and dry runs: whole runs through ShrinkRun over trees
// made in code, compared file by file and time by time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>

#include "fixture_images.h"
#include "fixture_xmp_packets.h"
#include "image/stamp/output_stamp.h"
#include "photo/earlier_work.h"
#include "photo/photo_location.h"
#include "recording_report.h"
#include "run/shrink_run.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using testing::RecordingReport;
using testing::TempDir;

enum class Where { kBeside, kBesideWebp, kOverwrite, kOutputFolder, kOutputInside };

const char* Name(Where where) {
  switch (where) {
    case Where::kBeside:
      return "Beside";
    case Where::kBesideWebp:
      return "BesideWebp";
    case Where::kOverwrite:
      return "Overwrite";
    case Where::kOutputFolder:
      return "OutputFolder";
    case Where::kOutputInside:
      return "OutputFolderInside";
  }
  return "";
}

// A tree of photos: three above the threshold (one in a subfolder), one under it.
struct PhotoTree {
  TempDir dir;
  std::string root = dir / "photos";
  PhotoTree() {
    fs::create_directories(root + "/sub");
    testing::WriteBytes(root + "/a.jpg", testing::JpegBytes(testing::MakePattern(2400, 1800, 1)));
    testing::WriteBytes(root + "/b.png", testing::PngBytes(testing::MakePattern(1200, 900, 2),
                                                           {PNG_COLOR_TYPE_RGB, 8}));
    testing::WriteBytes(root + "/small.jpg", testing::JpegBytes(testing::MakePattern(800, 600, 3)));
    testing::WriteBytes(root + "/sub/c.jpg",
                        testing::JpegBytes(testing::MakePattern(2000, 1000, 4)));
  }
  std::string OutputFolder(Where where) const {
    return where == Where::kOutputInside ? root + "/small" : dir / "out";
  }
  ShrinkSettings Settings(Where where) const {
    ShrinkSettings settings;
    settings.m_strFolder = root;
    settings.m_strExtensions = ".jpg|.png|.jpeg|.webp";
    settings.m_fScale = 0.5f;
    settings.m_nSideThreshold = 1000;
    settings.m_bRecursive = 1;
    settings.m_bOverwrite = where == Where::kOverwrite;
    if (where == Where::kBesideWebp) settings.m_eFormat = OutputFormat::kWebp;
    if (where == Where::kOutputFolder || where == Where::kOutputInside) {
      settings.m_strOutputFolder = OutputFolder(where);
    }
    return settings;
  }
};

struct RunResult {
  std::vector<std::string> lines;
  double saved_kb = 0;
  RunCounts counts;
};

RunResult RunOver(const ShrinkSettings& settings, int jobs) {
  RecordingReport report;
  ShrinkRun run(settings, report, jobs);
  run.WalkFolder(settings.m_strFolder);
  return {report.lines(), run.SavedKB(), run.Counts()};
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, const char* tag) {
  std::vector<std::string> found;
  for (const auto& line : lines) {
    if (line.starts_with(tag)) found.push_back(line);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Everything a run could change about a tree: names, kinds, bytes, inodes, and the
// modification and change times of files and folders (a folder's change with every entry
// made or removed in it, even a temporary one).
struct EntryState {
  fs::file_type type;
  std::vector<std::uint8_t> bytes;
  ino_t inode;
  std::int64_t mtime_ns, ctime_ns;
  bool operator==(const EntryState&) const = default;
};
using TreeState = std::map<std::string, EntryState>;

TreeState Snapshot(const std::string& top) {
  TreeState state;
  if (!fs::exists(top)) return state;
  auto add = [&](const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    EntryState entry{fs::symlink_status(path).type(),
                     {},
                     info.st_ino,
                     info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec,
                     info.st_ctim.tv_sec * 1'000'000'000LL + info.st_ctim.tv_nsec};
    if (entry.type == fs::file_type::regular) entry.bytes = testing::ReadBytes(path);
    state[path.string()] = entry;
  };
  add(top);
  for (const auto& entry : fs::recursive_directory_iterator(top)) add(entry.path());
  return state;
}

TreeState SnapshotAll(const PhotoTree& tree, Where where) {
  TreeState state = Snapshot(tree.root);
  state.merge(Snapshot(tree.OutputFolder(where)));
  return state;
}

// "[DONE] p, w, h => nw, nh, ..." gives "p" and the two pairs of sides.
struct DoneLine {
  std::string path, old_sides, new_sides;
};
DoneLine ParseDone(const std::string& line) {
  const std::size_t arrow = line.find(" => ");
  const std::size_t saving = line.find(", 节省");
  const std::string head = line.substr(7, arrow - 7);  // after "[DONE] "
  std::size_t comma = head.rfind(", ");
  comma = head.rfind(", ", comma - 1);
  return {head.substr(0, comma), head.substr(comma),
          ", " + line.substr(arrow + 4, saving - arrow - 4)};
}

class SecondRun : public ::testing::TestWithParam<Where> {};

// The second run writes, renames and deletes nothing, changes no time, adds nothing to the
// tally, and passes every photo by with its own sides and every output with the output's.
TEST_P(SecondRun, ChangesNothing) {
  const Where where = GetParam();
  PhotoTree tree;
  const ShrinkSettings settings = tree.Settings(where);
  const RunResult first = RunOver(settings, 2);
  ASSERT_EQ(first.counts.done, 3) << ::testing::PrintToString(first.lines);
  ASSERT_EQ(first.counts.Errors(), 0);
  const TreeState before = SnapshotAll(tree, where);

  const RunResult second = RunOver(settings, 2);
  EXPECT_EQ(SnapshotAll(tree, where), before);
  EXPECT_EQ(second.saved_kb, 0.0);
  EXPECT_EQ(second.counts.done, 0);
  EXPECT_EQ(second.counts.Errors(), 0);
  EXPECT_TRUE(Starting(second.lines, "[DONE]").empty());
  EXPECT_TRUE(Starting(second.lines, "[ERROR]").empty());
  // The three photos shrunk the first time are earlier work, told apart from the outputs
  // beside them that the walk meets (the photo under the threshold is neither).
  const bool over_photo = where == Where::kOverwrite;
  const bool beside = where == Where::kBeside || where == Where::kBesideWebp;
  // In an output folder the photo under the threshold has its copy, up to date as well.
  const bool folder = where == Where::kOutputFolder || where == Where::kOutputInside;
  EXPECT_EQ(second.counts.up_to_date, over_photo ? 0 : (folder ? 4 : 3));
  EXPECT_EQ(second.counts.shrunk_before, over_photo ? 3 : 0);
  EXPECT_EQ(second.counts.earlier_outputs, beside ? 3 : 0);
  EXPECT_EQ(second.counts.PassedPhotos(), 4);
  const std::vector<std::string> passed = Starting(second.lines, "[PASS]");
  for (const std::string& line : Starting(first.lines, "[DONE]")) {
    const DoneLine done = ParseDone(line);
    const std::string expected =
        "[PASS] " + done.path + (over_photo ? done.new_sides : done.old_sides);
    EXPECT_TRUE(std::binary_search(passed.begin(), passed.end(), expected)) << expected;
  }
}

INSTANTIATE_TEST_SUITE_P(Places, SecondRun,
                         ::testing::Values(Where::kBeside, Where::kBesideWebp, Where::kOverwrite,
                                           Where::kOutputFolder, Where::kOutputInside),
                         [](const auto& info) { return std::string(Name(info.param)); });

// An output folder holds the whole tree: a photo under the threshold is put there with its
// pixels as they were and its camera information removed without re-encoding (JPEG, PNG),
// or its own bytes with --keep-metadata, stamped so that the next run passes it by; with
// --reduced-only it is not put there.
TEST(OutputFolderCopies, HoldTheWholeTree) {
  for (const int mode : {0, 1, 2}) {  // camera information removed, kept, reduced only
    PhotoTree tree;
    const auto exif = testing::WithExifOrientation(
        testing::JpegBytes(testing::MakePattern(800, 600, 3)), 1);
    testing::WriteBytes(tree.root + "/small.jpg", exif);
    const auto png = testing::PngBytes(testing::MakePattern(640, 480, 5), {PNG_COLOR_TYPE_RGB, 8});
    testing::WriteBytes(tree.root + "/sub/tiny.png", png);
    ShrinkSettings settings = tree.Settings(Where::kOutputFolder);
    settings.m_bKeepMetadata = mode == 1;
    settings.m_bReducedOnly = mode == 2;
    const RunResult first = RunOver(settings, 2);
    EXPECT_EQ(first.counts.done, 3);
    EXPECT_EQ(first.counts.Errors(), 0) << ::testing::PrintToString(first.lines);
    const std::string out = tree.OutputFolder(Where::kOutputFolder);
    if (mode == 2) {
      EXPECT_FALSE(fs::exists(out + "/small.jpg"));
      EXPECT_FALSE(fs::exists(out + "/sub/tiny.png"));
      continue;
    }
    const auto copy = testing::ReadBytes(out + "/small.jpg");
    ASSERT_TRUE(ReadOutputStamp(copy).has_value());
    std::string error;
    const Image photo_pixels = testing::DecodeBytes(exif, error);
    EXPECT_EQ(testing::DecodeBytes(copy, error).pixels, photo_pixels.pixels) << error;
    const bool has_exif =
        std::search(copy.begin(), copy.end(), exif.begin() + 4, exif.begin() + 10) != copy.end();
    EXPECT_EQ(has_exif, mode == 1);  // "Exif\0\0" follows APP1's length
    const auto png_copy = testing::ReadBytes(out + "/sub/tiny.png");
    ASSERT_TRUE(ReadOutputStamp(png_copy).has_value());
    EXPECT_EQ(testing::DecodeBytes(png_copy, error).pixels,
              testing::DecodeBytes(png, error).pixels);
    // The [PASS] line is the described one; the next run writes nothing.
    const std::vector<std::string> passed = Starting(first.lines, "[PASS]");
    EXPECT_TRUE(std::binary_search(passed.begin(), passed.end(),
                                   "[PASS] " + tree.root + "/small.jpg, 800, 600"));
    const TreeState before = SnapshotAll(tree, Where::kOutputFolder);
    const RunResult second = RunOver(settings, 2);
    EXPECT_EQ(SnapshotAll(tree, Where::kOutputFolder), before);
    EXPECT_EQ(second.counts.up_to_date, 5);
  }
}

// A photo whose kept metadata is large (a phone's 1.7 MB of Extended XMP, a photo manager's
// history), shrunk with --keep-metadata: the next run knows the output as its own, so that a
// photo overwritten is not halved again and an output is not taken for someone else's file.
struct LargeMetadataCase {
  const char* name;
  const char* photo;  // its name in the tree
  std::function<std::vector<std::uint8_t>()> make;
  Where where;
  OutputFormat format = OutputFormat::kJpeg;
};

constexpr std::size_t kLargeXmp = 1'700'000;

std::vector<std::uint8_t> PhoneJpeg() {
  return testing::JpegWithXmp(
      testing::WithExifOrientation(testing::JpegBytes(testing::MakePattern(1600, 1200, 5)), 1),
      testing::PixelPortraitXmp(kLargeXmp));
}
std::vector<std::uint8_t> ManagedPng() {
  return testing::WithXmpPacket(
      testing::PngBytes(testing::MakePattern(1200, 900, 6), {PNG_COLOR_TYPE_RGB, 8}),
      testing::DigikamXmp(kLargeXmp).main);
}

void PrintTo(const LargeMetadataCase& c, std::ostream* os) { *os << c.name; }

class LargeMetadataRun : public ::testing::TestWithParam<LargeMetadataCase> {};

TEST_P(LargeMetadataRun, SecondRunKnowsItsOutput) {
  const LargeMetadataCase& c = GetParam();
  TempDir dir;
  const std::string root = dir / "photos";
  fs::create_directories(root);
  testing::WriteBytes(root + "/" + c.photo, c.make());
  ShrinkSettings settings;
  settings.m_strFolder = root;
  settings.m_strExtensions = ".jpg|.png";
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 1000;
  settings.m_bKeepMetadata = 1;
  settings.m_eFormat = c.format;
  settings.m_bOverwrite = c.where == Where::kOverwrite;
  if (c.where == Where::kOutputFolder) settings.m_strOutputFolder = dir / "out";
  const RunResult first = RunOver(settings, 1);
  ASSERT_EQ(first.counts.done, 1) << ::testing::PrintToString(first.lines);
  const RunResult second = RunOver(settings, 1);
  EXPECT_EQ(second.counts.done, 0) << ::testing::PrintToString(second.lines);
  EXPECT_EQ(second.counts.Errors(), 0) << ::testing::PrintToString(second.lines);
  EXPECT_EQ(second.counts.shrunk_before + second.counts.up_to_date, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, LargeMetadataRun,
    ::testing::Values(
        LargeMetadataCase{"JpegOverwritten", "phone.jpg", PhoneJpeg, Where::kOverwrite},
        LargeMetadataCase{"JpegInAnOutputFolder", "phone.jpg", PhoneJpeg, Where::kOutputFolder},
        LargeMetadataCase{"PngOverwritten", "managed.png", ManagedPng, Where::kOverwrite},
        LargeMetadataCase{"WebpFromJpeg", "phone.jpg", PhoneJpeg, Where::kOutputFolder,
                          OutputFormat::kWebp},
        LargeMetadataCase{"AvifFromPng", "managed.png", ManagedPng, Where::kOutputFolder,
                          OutputFormat::kAvif}),
    [](const auto& info) { return std::string(info.param.name); });

// What changes between two runs, and the photos (relative to the tree) the second redoes.
// Beyond the photo and the scale: every option that changes an output's bytes, and some
// that ask for what was made already.
enum class Change {
  kEditedPhoto,
  kTouchedPhoto,
  kScale,
  kReshrink,
  kQuality,
  kDefaultQualityAsked,
  kEffort,
  kKeepMetadata,
  kStripGpsAlone,  // without keeping the camera information it plays no part
  kDropMotion,
  kDropHdr,
  kSizeLimit,
  kShrinkAlone,  // stepping down without a size limit plays no part
  kSkipLarger,   // decides whether to write, not what is written
  kTarget,
  kBaseline,
  kChroma,
};

void Ask(Change change, ShrinkSettings& settings) {
  switch (change) {
    case Change::kScale:
      settings.m_fScale = 0.4f;
      break;
    case Change::kReshrink:
      settings.m_bReshrink = true;
      break;
    case Change::kQuality:
      settings.m_nQuality = 40;
      break;
    case Change::kDefaultQualityAsked:
      settings.m_nQuality = 75;
      break;
    case Change::kEffort:
      settings.m_eEffort = EncodeEffort::kMax;
      break;
    case Change::kKeepMetadata:
      settings.m_bKeepMetadata = true;
      break;
    case Change::kStripGpsAlone:
      settings.m_bStripGps = true;
      break;
    case Change::kDropMotion:
      settings.m_bDropMotion = true;
      break;
    case Change::kDropHdr:
      settings.m_bDropHdr = true;
      break;
    case Change::kSizeLimit:
      settings.m_nMaxBytes = 4 << 20;
      break;
    case Change::kShrinkAlone:
      settings.m_bMaxSizeShrink = true;
      break;
    case Change::kSkipLarger:
      settings.m_bSkipLarger = true;
      break;
    case Change::kTarget:
      settings.m_nTargetScore = 60;
      break;
    case Change::kBaseline:
      settings.m_bProgressive = false;
      break;
    case Change::kChroma:
      settings.m_eChroma = ChromaChoice::k444;
      break;
    case Change::kEditedPhoto:
    case Change::kTouchedPhoto:
      break;
  }
}
struct RedoCase {
  const char* name;
  Where where;
  Change change;
  std::set<std::string> redone;
};

class RedoneRun : public ::testing::TestWithParam<RedoCase> {};

TEST_P(RedoneRun, RedoesExactlyWhatChanged) {
  const RedoCase& c = GetParam();
  PhotoTree tree;
  ShrinkSettings settings = tree.Settings(c.where);
  ASSERT_EQ(RunOver(settings, 1).counts.done, 3);
  if (c.change == Change::kEditedPhoto) {
    testing::WriteBytes(tree.root + "/a.jpg",
                        testing::JpegBytes(testing::MakePattern(2400, 1800, 9)));
  } else if (c.change == Change::kTouchedPhoto) {
    const struct timespec times[2] = {{1500000000, 0}, {1500000000, 1}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (tree.root + "/a.jpg").c_str(), times, 0), 0);
  }
  Ask(c.change, settings);
  const RunResult second = RunOver(settings, 1);
  std::set<std::string> redone;
  for (const std::string& line : Starting(second.lines, "[DONE]")) {
    redone.insert(ParseDone(line).path.substr(tree.root.size() + 1));
  }
  EXPECT_EQ(redone, c.redone) << ::testing::PrintToString(second.lines);
  EXPECT_EQ(second.counts.Errors(), 0);
}

void PrintTo(const RedoCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Changes, RedoneRun,
    ::testing::Values(
        RedoCase{"BesideEditedPhoto", Where::kBeside, Change::kEditedPhoto, {"a.jpg"}},
        RedoCase{"BesideTouchedPhoto", Where::kBeside, Change::kTouchedPhoto, {"a.jpg"}},
        RedoCase{"BesideScale", Where::kBeside, Change::kScale, {"a.jpg", "b.png", "sub/c.jpg"}},
        // The encoder's choices are recorded as the sizes are: another one redoes every output.
        RedoCase{"BesideTarget", Where::kBeside, Change::kTarget, {"a.jpg", "b.png", "sub/c.jpg"}},
        RedoCase{"BesideBaseline", Where::kBeside, Change::kBaseline, {"a.jpg", "b.png", "sub/c.jpg"}},
        RedoCase{"OutputFolderChroma",
                 Where::kOutputFolder,
                 Change::kChroma,
                 {"a.jpg", "b.png", "sub/c.jpg"}},
        RedoCase{"OutputFolderReshrink",
                 Where::kOutputFolder,
                 Change::kReshrink,
                 {"a.jpg", "b.png", "sub/c.jpg"}},
        RedoCase{"OutputFolderEditedPhoto", Where::kOutputFolder, Change::kEditedPhoto, {"a.jpg"}},
        RedoCase{"OutputFolderScale",
                 Where::kOutputFolder,
                 Change::kScale,
                 {"a.jpg", "b.png", "sub/c.jpg"}},
        // A photo shrunk in place is not halved again at another scale; one edited after it
        // (here: replaced by a new picture) is a new photo.
        RedoCase{"OverwriteScale", Where::kOverwrite, Change::kScale, {}},
        RedoCase{"OverwriteEditedPhoto", Where::kOverwrite, Change::kEditedPhoto, {"a.jpg"}},
        RedoCase{"OverwriteQuality", Where::kOverwrite, Change::kQuality, {}},
        RedoCase{"OverwriteKeepMetadata", Where::kOverwrite, Change::kKeepMetadata, {}},
        RedoCase{"BesideQuality", Where::kBeside, Change::kQuality, {"a.jpg", "b.png", "sub/c.jpg"}},
        RedoCase{"BesideDefaultQualityAsked", Where::kBeside, Change::kDefaultQualityAsked, {}},
        RedoCase{"BesideEffort", Where::kBeside, Change::kEffort, {"a.jpg", "b.png", "sub/c.jpg"}},
        RedoCase{"BesideKeepMetadata",
                 Where::kBeside,
                 Change::kKeepMetadata,
                 {"a.jpg", "b.png", "sub/c.jpg"}},
        RedoCase{"BesideStripGpsAlone", Where::kBeside, Change::kStripGpsAlone, {}},
        RedoCase{"BesideDropMotion",
                 Where::kBeside,
                 Change::kDropMotion,
                 {"a.jpg", "b.png", "sub/c.jpg"}},
        RedoCase{"BesideDropHdr", Where::kBeside, Change::kDropHdr, {"a.jpg", "b.png", "sub/c.jpg"}},
        RedoCase{"BesideSizeLimit",
                 Where::kBeside,
                 Change::kSizeLimit,
                 {"a.jpg", "b.png", "sub/c.jpg"}},
        RedoCase{"BesideShrinkAlone", Where::kBeside, Change::kShrinkAlone, {}},
        RedoCase{"BesideSkipLarger", Where::kBeside, Change::kSkipLarger, {}},
        RedoCase{"BesideWebpQuality",
                 Where::kBesideWebp,
                 Change::kQuality,
                 {"a.jpg", "b.png", "sub/c.jpg"}},
        RedoCase{"OutputFolderQuality",
                 Where::kOutputFolder,
                 Change::kQuality,
                 {"a.jpg", "b.png", "sub/c.jpg"}},
        RedoCase{"OutputFolderKeepMetadata",
                 Where::kOutputFolder,
                 Change::kKeepMetadata,
                 {"a.jpg", "b.png", "sub/c.jpg"}},
        RedoCase{
            "OverwriteReshrink", Where::kOverwrite, Change::kReshrink, {"a.jpg", "sub/c.jpg"}}),
    [](const auto& info) { return std::string(info.param.name); });

class DryRun : public ::testing::TestWithParam<Where> {};

// A dry run leaves the tree as it was, byte for byte and time for time, and logs exactly the
// lines and the total the real run then gives.
TEST_P(DryRun, ChangesNothingAndTellsWhatTheRunWillDo) {
  const Where where = GetParam();
  PhotoTree tree;
  ShrinkSettings settings = tree.Settings(where);
  const TreeState before = SnapshotAll(tree, where);
  settings.m_bDryRun = true;
  const RunResult dry = RunOver(settings, 1);
  EXPECT_EQ(SnapshotAll(tree, where), before);
  EXPECT_EQ(fs::exists(tree.OutputFolder(where)), false);
  settings.m_bDryRun = false;
  const RunResult real = RunOver(settings, 1);
  EXPECT_EQ(dry.lines, real.lines);
  EXPECT_EQ(dry.saved_kb, real.saved_kb);
  EXPECT_EQ(real.counts.done, 3);
}

INSTANTIATE_TEST_SUITE_P(Places, DryRun,
                         ::testing::Values(Where::kBeside, Where::kOverwrite, Where::kOutputFolder),
                         [](const auto& info) { return std::string(Name(info.param)); });

// What a watch asks of a photo it meets: whether it is earlier work, judged without a line.
TEST(IsEarlierWorkTest, OwnOutputsAndUpToDatePhotosOnly) {
  TempDir dir;
  const std::string photo = dir / "a.jpg";
  testing::WriteBytes(photo, testing::JpegBytes(testing::MakePattern(2400, 1800, 1)));
  ShrinkSettings settings;
  settings.m_strFolder = dir.path();
  settings.m_fScale = 0.5f;
  EXPECT_FALSE(IsEarlierWork(LocatePhoto(photo), settings));  // nothing made of it yet
  RecordingReport report;
  ShrinkRun(settings, report, 1).WalkFolder(dir.path());
  const std::string output = photo + ".small.jpg";
  ASSERT_TRUE(fs::exists(output));
  EXPECT_TRUE(IsEarlierWork(LocatePhoto(output), settings));  // this program wrote it
  EXPECT_TRUE(IsEarlierWork(LocatePhoto(photo), settings));   // its output is up to date
  ShrinkSettings other = settings;
  other.m_fScale = 0.25f;
  EXPECT_FALSE(IsEarlierWork(LocatePhoto(photo), other));     // asked otherwise: redone
  EXPECT_TRUE(IsEarlierWork(LocatePhoto(output), other));     // still our output
  fs::last_write_time(photo, fs::last_write_time(photo) + std::chrono::seconds(5));
  EXPECT_FALSE(IsEarlierWork(LocatePhoto(photo), settings));  // the photo changed since
  EXPECT_FALSE(IsEarlierWork(LocatePhoto(dir / "none.jpg"), settings));
}

}  // namespace
}  // namespace shrinkwell
