// The output stamp: its text form, its place in every format the engine writes, and a
// reader that finds it without decoding and gives nothing (never a crash) for anything else.
#include "image/stamp/output_stamp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <random>

#include "fixture_formats.h"
#include "fixture_images.h"
#include "fixture_xmp_packets.h"
#include "image/codec/heif_encoder.h"
#include "image/codec/image_decoder.h"
#include "image/codec/image_encoder.h"
#include "image/stamp/stamp_source.h"

namespace shrinkwell {
namespace {

using testing::Bytes;
using testing::TempDir;

OutputStamp SampleStamp() {
  return OutputStamp{4000, 3000, 123456, 1700000000, 123456789, OutputChoices{.m_fScale = 0.5f},
                     2000, 1500};
}

TEST(OutputStampText, HasItsDocumentedForm) {
  EXPECT_EQ(FormatOutputStamp(SampleStamp()),
            "shrinkwell/1 src=4000x3000 bytes=123456 mtime=1700000000.123456789 scale=0.5 "
            "metadata=none out=2000x1500");
}

TEST(OutputStampText, EveryFieldReadsBackExactly) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> scales(0.05f, 1.0f);
  for (int i = 0; i < 20000; ++i) {
    OutputStamp marker = SampleStamp();
    marker.choices.m_fScale = scales(random);
    marker.source_mtime_sec = static_cast<std::int64_t>(random()) - (1LL << 31);
    marker.source_mtime_nsec = random() % 1'000'000'000;
    marker.source_bytes = (static_cast<std::int64_t>(random()) << 8) + i;
    const auto back = ParseOutputStamp(FormatOutputStamp(marker));
    ASSERT_TRUE(back.has_value()) << FormatOutputStamp(marker);
    ASSERT_EQ(*back, marker) << FormatOutputStamp(marker);  // the float bit for bit
  }
  for (float scale : {0.05f, 0.1f, 0.7f, 1.0f / 3.0f, 1.0f}) {
    OutputStamp marker = SampleStamp();
    marker.choices.m_fScale = scale;
    EXPECT_EQ(ParseOutputStamp(FormatOutputStamp(marker))->choices.m_fScale, scale);
  }
}

TEST(OutputStampText, SizesAskedForReadBackBetweenScaleAndOut) {
  OutputStamp marker = SampleStamp();
  marker.choices.m_nLongSide = 1920;
  marker.choices.m_nMaxBytes = 512000;
  marker.choices.m_bMaxSizeShrink = true;
  const std::string text = FormatOutputStamp(marker);
  EXPECT_NE(text.find(" scale=0.5 long=1920 max=512000+shrink metadata=none out=2000x1500"),
            std::string::npos)
      << text;
  EXPECT_EQ(ParseOutputStamp(text), marker);
  marker = SampleStamp();
  marker.choices.m_nFitWidth = 1920;
  marker.choices.m_nFitHeight = 1080;
  EXPECT_EQ(ParseOutputStamp(FormatOutputStamp(marker)), marker);
  // The target and the JPEG scans and chroma follow the sizes among the encoding choices,
  // each only where it is not the default.
  marker = SampleStamp();
  marker.choices.m_nMaxBytes = 512000;
  marker.choices.m_nTargetScore = 85;
  marker.choices.m_bProgressive = false;
  marker.choices.m_eChroma = ChromaChoice::kKeep;
  const std::string encoder_text = FormatOutputStamp(marker);
  EXPECT_NE(encoder_text.find(" max=512000 metadata=none target=85 baseline chroma=keep out=2000x1500"),
            std::string::npos)
      << encoder_text;
  EXPECT_EQ(ParseOutputStamp(encoder_text), marker);
  // Only the one order and spelling, and no field at 0.
  for (const std::string other :
       {"shrinkwell/1 src=4000x3000 bytes=123456 mtime=1700000000.123456789 scale=0.5 "
        "max=512000 long=1920 out=2000x1500",
        "shrinkwell/1 src=4000x3000 bytes=123456 mtime=1700000000.123456789 scale=0.5 "
        "max=0 out=2000x1500",
        "shrinkwell/1 src=4000x3000 bytes=123456 mtime=1700000000.123456789 scale=0.5 "
        "long=1920+shrink out=2000x1500"}) {
    EXPECT_FALSE(ParseOutputStamp(other).has_value()) << other;
  }
}

// Each encoding choice away from its default is written after " metadata=", in one order,
// and reads back; at its default it is not written, and any other spelling is refused.
TEST(OutputStampText, EncodingChoicesReadBackInTheirOrder) {
  OutputStamp marker = SampleStamp();
  marker.choices.m_nQuality = 40;
  marker.choices.m_eFormat = OutputFormat::kAvif;
  marker.choices.m_eEffort = EncodeEffort::kMax;
  marker.choices.m_bKeepMetadata = true;
  marker.choices.m_bStripGps = true;
  marker.choices.m_bDropMotion = true;
  marker.choices.m_bDropHdr = true;
  const std::string text = FormatOutputStamp(marker);
  EXPECT_NE(text.find(" scale=0.5 metadata=kept quality=40 format=avif effort=max strip-gps "
                      "drop-motion drop-hdr out=2000x1500"),
            std::string::npos)
      << text;
  EXPECT_EQ(ParseOutputStamp(text), marker);
  marker.choices.m_eFormat = OutputFormat::kWebp;
  marker.choices.m_bDropMotion = false;
  EXPECT_EQ(ParseOutputStamp(FormatOutputStamp(marker)), marker);
  const std::string head = "shrinkwell/1 src=4000x3000 bytes=123456 mtime=1700000000.123456789 ";
  for (const std::string other :
       {"scale=0.5 out=2000x1500 metadata=none", "scale=0.5 metadata=none quality=0 out=2000x1500",
        "scale=0.5 metadata=none format=jpeg out=2000x1500",
        "scale=0.5 metadata=none format=png out=2000x1500",
        "scale=0.5 metadata=none drop-hdr drop-motion out=2000x1500",
        "scale=0.5 metadata=none chroma=444 baseline out=2000x1500",
        "scale=0.5 metadata=none target=080 out=2000x1500",
        "scale=0.5 metadata=none target=0 out=2000x1500",
        "scale=0.5 metadata=none chroma=420 out=2000x1500",
        "scale=0.5 metadata=none progressive out=2000x1500",
        "scale=0.5 metadata=some out=2000x1500", "scale=0.5 quality=40 out=2000x1500"}) {
    EXPECT_FALSE(ParseOutputStamp(head + other).has_value()) << other;
  }
}

// Stamps the previous version wrote for one photo (2400x1800, 299304 bytes, modified at
// 1700000000.123456789) under several option sets, copied from its outputs: the text reads
// back as the sizes those options asked for, recorded alone, and a run with the same options
// finds the output up to date whatever encoding choices it adds (the previous version did not
// record them), so that an upgrade rewrites nothing; a run asking other sizes does not.
struct WrittenStamp {
  const char* name;
  OutputChoices asked;  // as the command line's options set them
  int output_width, output_height;
  const char* text;
};

constexpr WrittenStamp kWrittenStamps[] = {
    {"Half",
     {.m_fScale = 0.5f},
     1200,
     900,
     "shrinkwell/1 src=2400x1800 bytes=299304 mtime=1700000000.123456789 scale=0.5 out=1200x900"},
    {"ThreeTenths",
     {.m_fScale = 0.3f},
     720,
     540,
     "shrinkwell/1 src=2400x1800 bytes=299304 mtime=1700000000.123456789 scale=0.3 out=720x540"},
    {"LongSide",
     {.m_nLongSide = 1200},
     1200,
     900,
     "shrinkwell/1 src=2400x1800 bytes=299304 mtime=1700000000.123456789 scale=1 long=1200 "
     "out=1200x900"},
    {"Fit",
     {.m_nFitWidth = 1000, .m_nFitHeight = 800},
     1000,
     750,
     "shrinkwell/1 src=2400x1800 bytes=299304 mtime=1700000000.123456789 scale=1 fit=1000x800 "
     "out=1000x750"},
    {"MaxSize",
     {.m_fScale = 0.5f, .m_nMaxBytes = 61440},
     1200,
     900,
     "shrinkwell/1 src=2400x1800 bytes=299304 mtime=1700000000.123456789 scale=0.5 max=61440 "
     "out=1200x900"},
    {"LongSideMaxSizeShrink",
     {.m_nLongSide = 1500, .m_nMaxBytes = 40960, .m_bMaxSizeShrink = true},
     1500,
     1125,
     "shrinkwell/1 src=2400x1800 bytes=299304 mtime=1700000000.123456789 scale=1 long=1500 "
     "max=40960+shrink out=1500x1125"},
    {"FitMaxSize",
     {.m_nFitWidth = 640, .m_nFitHeight = 640, .m_nMaxBytes = 1048576},
     640,
     480,
     "shrinkwell/1 src=2400x1800 bytes=299304 mtime=1700000000.123456789 scale=1 fit=640x640 "
     "max=1048576 out=640x480"},
};

void PrintTo(const WrittenStamp& c, std::ostream* os) { *os << c.name; }

class WrittenStampTest : public ::testing::TestWithParam<WrittenStamp> {};

TEST_P(WrittenStampTest, ReadsAsThePreviousVersionWroteIt) {
  const WrittenStamp& c = GetParam();
  const auto read = ParseOutputStamp(c.text);
  ASSERT_TRUE(read.has_value());
  const OutputStamp older{2400,           1800,           299304,         1700000000, 123456789,
                          c.asked.Recorded(), c.output_width, c.output_height, true};
  EXPECT_EQ(*read, older);
  EXPECT_EQ(FormatOutputStamp(older), c.text);
  const std::function<void(OutputChoices&)> encodings[] = {
      [](OutputChoices&) {},
      [](OutputChoices& asked) { asked.m_nQuality = 40; },
      [](OutputChoices& asked) { asked.m_bKeepMetadata = asked.m_bStripGps = true; },
      [](OutputChoices& asked) {
        asked.m_eFormat = OutputFormat::kWebp;
        asked.m_eEffort = EncodeEffort::kMax;
        asked.m_bDropMotion = asked.m_bDropHdr = true;
      }};
  for (const auto& encoding : encodings) {
    OutputChoices asked = c.asked;
    encoding(asked);
    EXPECT_TRUE(MakesSameOutput(read->choices, read->sizes_only, asked))
        << FormatOutputChoices(asked);
  }
  OutputChoices other_scale = c.asked;
  other_scale.m_fScale = 0.25f;
  other_scale.m_nLongSide = other_scale.m_nFitWidth = other_scale.m_nFitHeight = 0;
  EXPECT_FALSE(MakesSameOutput(read->choices, read->sizes_only, other_scale));
  // The same options today: the same text up to " out=", then what the encoding was.
  OutputStamp today = older;
  today.sizes_only = false;
  const std::string text = FormatOutputStamp(today);
  const std::string before_out(c.text, std::string_view(c.text).rfind(" out="));
  EXPECT_EQ(text, before_out + " metadata=none" + std::string(c.text).substr(before_out.size()));
  EXPECT_EQ(ParseOutputStamp(text), today);
}

INSTANTIATE_TEST_SUITE_P(PreviousVersion, WrittenStampTest, ::testing::ValuesIn(kWrittenStamps),
                         [](const auto& info) { return std::string(info.param.name); });

// Choices that differ only where they play no part make the same outputs; any other
// difference does not.
TEST(OutputChoicesEffective, IgnoresOnlyWhatPlaysNoPart) {
  const OutputChoices sides{.m_fScale = 0.25f, .m_nLongSide = 800};
  EXPECT_EQ(sides.Effective(), (OutputChoices{.m_nLongSide = 800}.Effective()));
  const OutputChoices idle_shrink{.m_bMaxSizeShrink = true};
  EXPECT_EQ(idle_shrink.Effective(), OutputChoices{}.Effective());
  for (const OutputChoices other :
       {OutputChoices{.m_fScale = 0.5f}, OutputChoices{.m_nLongSide = 700},
        OutputChoices{.m_nFitWidth = 800, .m_nFitHeight = 600}, OutputChoices{.m_nMaxBytes = 1},
        OutputChoices{.m_nMaxBytes = 1, .m_bMaxSizeShrink = true},
        OutputChoices{.m_nTargetScore = 80}, OutputChoices{.m_bProgressive = false},
        OutputChoices{.m_eChroma = ChromaChoice::k444},
        OutputChoices{.m_eChroma = ChromaChoice::kKeep}}) {
    EXPECT_NE(other.Effective(), OutputChoices{}.Effective()) << FormatOutputChoices(other);
  }
}

class OutputStampRefuses : public ::testing::TestWithParam<std::pair<const char*, std::string>> {};

TEST_P(OutputStampRefuses, AnyOtherText) {
  EXPECT_FALSE(ParseOutputStamp(GetParam().second).has_value()) << GetParam().second;
}

std::string Sample() { return FormatOutputStamp(SampleStamp()); }
std::string Replaced(const std::string& from, const std::string& to) {
  std::string text = Sample();
  text.replace(text.find(from), from.size(), to);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OutputStampRefuses,
    ::testing::Values(std::pair{"Empty", std::string()}, std::pair{"Magic", Sample().substr(0, 12)},
                      std::pair{"OtherVersion", Replaced("shrinkwell/1", "shrinkwell/2")},
                      std::pair{"TrailingSpace", Sample() + " "},
                      std::pair{"TrailingNul", Sample() + std::string(1, '\0')},
                      std::pair{"DoubleSpace", Replaced(" bytes", "  bytes")},
                      std::pair{"LeadingZero", Replaced("src=4000", "src=04000")},
                      std::pair{"PlusSign", Replaced("bytes=", "bytes=+")},
                      std::pair{"ZeroSide", Replaced("out=2000", "out=0")},
                      std::pair{"NegativeSide", Replaced("src=4000", "src=-4000")},
                      std::pair{"NegativeBytes", Replaced("bytes=", "bytes=-")},
                      std::pair{"ShortNanos", Replaced(".123456789", ".12345678")},
                      std::pair{"LongNanos", Replaced(".123456789", ".1234567890")},
                      std::pair{"LongScale", Replaced("scale=0.5", "scale=0.50")},
                      std::pair{"NanScale", Replaced("scale=0.5", "scale=nan")},
                      std::pair{"InfScale", Replaced("scale=0.5", "scale=inf")},
                      std::pair{"ZeroScale", Replaced("scale=0.5", "scale=0")},
                      std::pair{"HugeSide", Replaced("src=4000", "src=99999999999")},
                      std::pair{"MissingField", Replaced(" bytes=123456", "")},
                      std::pair{"TooLong", Sample() + std::string(300, 'x')}),
    [](const auto& info) { return std::string(info.param.first); });

// One kind of file the marker goes into: how it is made, and whether the marker lies in
// its first bytes (so that a file cut after them still shows it).
struct FormatCase {
  const char* name;
  ImageFormat format;
  std::function<Bytes(const Image&)> make;
  bool in_first_bytes;
};

std::function<Bytes(const Image&)> Encoded(ImageFormat format) {
  return [format](const Image& image) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(EncodeImage(image, format, out, error)) << error;
    return out;
  };
}

const FormatCase kFormats[] = {
    {"Jpeg", ImageFormat::kJpeg, Encoded(ImageFormat::kJpeg), true},
    {"JpegWithExif", ImageFormat::kJpeg,
     [](const Image& image) { return testing::WithExifOrientation(testing::JpegBytes(image), 6); },
     true},
    {"Png", ImageFormat::kPng, Encoded(ImageFormat::kPng), true},
    {"Bmp", ImageFormat::kBmp, Encoded(ImageFormat::kBmp), true},
    {"BmpPalette", ImageFormat::kBmp,
     [](const Image& image) { return testing::BmpBytes(image, testing::BmpKind::kPalette8); },
     true},
    {"WebpLossy", ImageFormat::kWebp, Encoded(ImageFormat::kWebp), false},
    {"WebpWithProfileAndExif", ImageFormat::kWebp,
     [](const Image& image) { return testing::WebpBytes(image, testing::DisplayP3Profile(), 6); },
     false},
    {"Tiff", ImageFormat::kTiff, Encoded(ImageFormat::kTiff), false},
    {"TiffOriented", ImageFormat::kTiff,
     [](const Image& image) { return testing::TiffBytes(image, testing::TiffKind::kRgb8, 6); },
     false},
    {"Heif", ImageFormat::kHeif, Encoded(ImageFormat::kHeif), false},
    {"Avif", ImageFormat::kAvif, Encoded(ImageFormat::kAvif), false},
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// Pixels that no codec can squeeze much, so that the file outgrows its first bytes.
Image MakeNoise(int width, int height) {
  Image image(width, height);
  std::mt19937 random(11);
  for (auto& byte : image.pixels) byte = static_cast<std::uint8_t>(random());
  return image;
}

class OutputStampPlace : public ::testing::TestWithParam<FormatCase> {
 protected:
  void SetUp() override {
    const FormatCase& c = GetParam();
    const bool heif = c.format == ImageFormat::kHeif || c.format == ImageFormat::kAvif;
    if (heif && !HeifEncoderAvailable(c.format)) GTEST_SKIP() << "no encoder for " << c.name;
    plain_ = c.make(testing::MakePattern(67, 45, 3));
    ASSERT_FALSE(plain_.empty());
    stamped_ = plain_;
    std::string error;
    ASSERT_TRUE(StampOutput(stamped_, c.format, SampleStamp(), error)) << error;
  }
  Bytes plain_, stamped_;
};

TEST_P(OutputStampPlace, ReadsBackFromMemoryAndFromAFile) {
  EXPECT_FALSE(ReadOutputStamp(plain_).has_value());
  EXPECT_EQ(ReadOutputStamp(stamped_), SampleStamp());
  TempDir dir;
  testing::WriteBytes(dir / "plain", plain_);
  testing::WriteBytes(dir / "stamped", stamped_);
  const DirHandle folder = DirHandle::Open(dir.path());
  EXPECT_FALSE(ReadOutputStamp(folder, "plain").has_value());
  EXPECT_EQ(ReadOutputStamp(folder, "stamped"), SampleStamp());
}

TEST_P(OutputStampPlace, LeavesThePictureAsItWas) {
  EXPECT_EQ(SniffFormat(stamped_), SniffFormat(plain_));
  std::string error;
  const auto plain_decoder = OpenImageDecoder(plain_, error);
  const auto stamped_decoder = OpenImageDecoder(stamped_, error);
  ASSERT_TRUE(plain_decoder && stamped_decoder) << error;
  EXPECT_EQ(stamped_decoder->Info().orientation, plain_decoder->Info().orientation);
  EXPECT_EQ(stamped_decoder->Info().icc_profile, plain_decoder->Info().icc_profile);
  const Image plain = testing::DecodeBytes(plain_, error);
  const Image stamped = testing::DecodeBytes(stamped_, error);
  ASSERT_GT(stamped.width, 0) << error;
  EXPECT_EQ(testing::MaxDifference(stamped, plain), 0);
}

// A cut file shows the marker or nothing, never another one; a file cut after its first
// bytes still shows it where the format keeps it there.
TEST_P(OutputStampPlace, ACutFileGivesTheMarkerOrNothing) {
  for (std::size_t length = 0; length < stamped_.size(); ++length) {
    const auto found = ReadOutputStamp(std::span<const std::uint8_t>(stamped_.data(), length));
    if (found) ASSERT_EQ(*found, SampleStamp()) << "cut at " << length;
  }
  if (!GetParam().in_first_bytes) return;
  Bytes big = GetParam().make(MakeNoise(400, 300));
  std::string error;
  ASSERT_TRUE(StampOutput(big, GetParam().format, SampleStamp(), error)) << error;
  ASSERT_GT(big.size(), StampSource::kHeadBytes);
  big.resize(StampSource::kHeadBytes);
  EXPECT_EQ(ReadOutputStamp(big), SampleStamp());
}

INSTANTIATE_TEST_SUITE_P(Formats, OutputStampPlace, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputStamp, TheWebpMarkerIsAChunkAtTheEndOfAnExtendedFile) {
  Bytes bytes = Encoded(ImageFormat::kWebp)(testing::MakePattern(31, 17));
  ASSERT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "VP8 ");  // simple, lossy
  std::string error;
  ASSERT_TRUE(StampOutput(bytes, ImageFormat::kWebp, SampleStamp(), error)) << error;
  EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "VP8X");
  const std::string text = FormatOutputStamp(SampleStamp());
  const std::size_t chunk = bytes.size() - 8 - text.size() - (text.size() & 1);
  EXPECT_EQ(std::string(bytes.begin() + chunk, bytes.begin() + chunk + 4), "SHRK");
  EXPECT_EQ(testing::Get32(bytes, 4), bytes.size() - 8);  // the RIFF size covers it
}

// JFIF's APP0 and EXIF's APP1 stay right after SOI, where other readers look for them.
TEST(OutputStamp, TheJpegMarkerFollowsTheAppSegments) {
  for (const Bytes& jpeg :
       {Encoded(ImageFormat::kJpeg)(testing::MakePattern(31, 17)),
        testing::WithExifOrientation(testing::JpegBytes(testing::MakePattern(31, 17)), 3)}) {
    Bytes stamped = jpeg;
    std::string error;
    ASSERT_TRUE(StampOutput(stamped, ImageFormat::kJpeg, SampleStamp(), error)) << error;
    std::size_t at = 2;
    while (jpeg[at] == 0xFF && jpeg[at + 1] >= 0xE0 && jpeg[at + 1] <= 0xEF) {
      at += 2 + testing::Get16(Bytes{jpeg[at + 3], jpeg[at + 2]}, 0);
    }
    ASSERT_GT(at, 2u) << "the fixture has an APPn segment";
    EXPECT_TRUE(std::equal(jpeg.begin(), jpeg.begin() + at, stamped.begin()));
    EXPECT_EQ(stamped[at + 1], 0xFE);  // COM
    EXPECT_TRUE(std::equal(jpeg.begin() + at, jpeg.end(), stamped.end() - (jpeg.size() - at)));
  }
}

// `jpeg` with `count` APPn segments of `payload` bytes each right after SOI.
Bytes WithAppSegments(const Bytes& jpeg, std::uint8_t marker, int count, std::size_t payload) {
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  for (int i = 0; i < count; ++i) {
    out.insert(out.end(), {0xFF, marker, static_cast<std::uint8_t>((payload + 2) >> 8),
                           static_cast<std::uint8_t>(payload + 2)});
    out.insert(out.end(), payload, static_cast<std::uint8_t>(i));
  }
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

// XMP of 1.7 MB, as a phone or a photo manager's history makes it.
constexpr std::size_t kLargeXmp = 1'700'000;

Bytes EncodedWith(ImageFormat format, const EmbeddedMetadata& metadata) {
  Bytes out;
  std::string error;
  EncodeSettings settings;
  settings.metadata = &metadata;
  EXPECT_TRUE(EncodeImage(testing::MakePattern(67, 45, 3), format, out, error, settings)) << error;
  return out;
}

// Metadata of any size ahead of the picture, or beside it, never hides the marker from a
// reader of the file: in a JPEG it lies within the first bytes whatever the segments before
// the picture hold.
const FormatCase kLargeMetadata[] = {
    {"JpegExtendedXmp", ImageFormat::kJpeg,
     [](const Image& image) {
       return testing::JpegWithXmp(testing::JpegBytes(image),
                                   testing::PixelPortraitXmp(kLargeXmp));
     },
     true},
    {"JpegExifThenExtendedXmp", ImageFormat::kJpeg,
     [](const Image& image) {
       return testing::JpegWithXmp(
           testing::WithExifOrientation(testing::JpegBytes(image), 6),
           testing::PixelPortraitXmp(kLargeXmp));
     },
     true},
    {"JpegManySmallSegments", ImageFormat::kJpeg,
     [](const Image& image) { return WithAppSegments(testing::JpegBytes(image), 0xEB, 300, 40); },
     true},
    {"JpegManyFullSegments", ImageFormat::kJpeg,
     [](const Image& image) {
       return WithAppSegments(testing::JpegBytes(image), 0xE2, 40, 65533);
     },
     true},
    {"PngLargeXmp", ImageFormat::kPng,
     [](const Image& image) {
       return testing::WithXmpPacket(Encoded(ImageFormat::kPng)(image),
                                     testing::DigikamXmp(kLargeXmp).main);
     },
     true},
    {"WebpLargeXmp", ImageFormat::kWebp,
     [](const Image& image) {
       return testing::WithXmpPacket(testing::WebpBytes(image, testing::DisplayP3Profile(), 6),
                                     testing::DigikamXmp(kLargeXmp).main);
     },
     false},
    {"TiffLargeXmp", ImageFormat::kTiff,
     [](const Image& image) {
       return testing::WithXmpPacket(testing::TiffBytes(image, testing::TiffKind::kRgb8),
                                     testing::DigikamXmp(kLargeXmp).main);
     },
     false},
    {"HeifLargeXmp", ImageFormat::kHeif,
     [](const Image&) {
       return EncodedWith(ImageFormat::kHeif, {.xmp = testing::DigikamXmp(kLargeXmp).main});
     },
     false},
    {"AvifLargeXmp", ImageFormat::kAvif,
     [](const Image&) {
       return EncodedWith(ImageFormat::kAvif, {.xmp = testing::DigikamXmp(kLargeXmp).main});
     },
     false},
};

class OutputStampLargeMetadata : public ::testing::TestWithParam<FormatCase> {};

TEST_P(OutputStampLargeMetadata, IsFoundInTheFile) {
  const FormatCase& c = GetParam();
  const bool heif = c.format == ImageFormat::kHeif || c.format == ImageFormat::kAvif;
  if (heif && !HeifEncoderAvailable(c.format)) GTEST_SKIP() << "no encoder for " << c.name;
  Bytes stamped = c.make(testing::MakePattern(67, 45, 3));
  ASSERT_GT(stamped.size(), 10'000u) << "the fixture holds its metadata";
  std::string error;
  ASSERT_TRUE(StampOutput(stamped, c.format, SampleStamp(), error)) << error;
  TempDir dir;
  testing::WriteBytes(dir / "stamped", stamped);
  EXPECT_EQ(ReadOutputStamp(DirHandle::Open(dir.path()), "stamped"), SampleStamp());
  if (!c.in_first_bytes) return;
  stamped.resize(StampSource::kHeadBytes);
  EXPECT_EQ(ReadOutputStamp(stamped), SampleStamp());
}

INSTANTIATE_TEST_SUITE_P(Formats, OutputStampLargeMetadata, ::testing::ValuesIn(kLargeMetadata),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputStamp, ReadsOnlyRegularFilesAndNeverBlocks) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo.jpg").c_str(), 0600), 0);
  ::mkdir((dir / "folder.jpg").c_str(), 0700);
  testing::WriteBytes(dir / "empty.jpg", {});
  const DirHandle folder = DirHandle::Open(dir.path());
  for (const char* name : {"fifo.jpg", "folder.jpg", "empty.jpg", "missing.jpg"}) {
    EXPECT_FALSE(ReadOutputStamp(folder, name).has_value()) << name;
  }
}

TEST(OutputStamp, StampRefusesWhatHasNoPlaceAndLeavesItUnchanged) {
  const Bytes text_file = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'};
  for (ImageFormat format :
       {ImageFormat::kJpeg, ImageFormat::kPng, ImageFormat::kWebp, ImageFormat::kTiff,
        ImageFormat::kBmp, ImageFormat::kHeif, ImageFormat::kGif, ImageFormat::kUnknown}) {
    Bytes bytes = text_file;
    std::string error;
    EXPECT_FALSE(StampOutput(bytes, format, SampleStamp(), error)) << static_cast<int>(format);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(bytes, text_file);
  }
}

// Hand-made headers that point anywhere: each gives no marker, and reads stay in bounds
// (the sanitizer builds check the latter).
class OutputStampHostile : public ::testing::TestWithParam<std::pair<const char*, Bytes>> {};

TEST_P(OutputStampHostile, GivesNothing) {
  EXPECT_FALSE(ReadOutputStamp(GetParam().second).has_value());
  TempDir dir;
  testing::WriteBytes(dir / "f", GetParam().second);
  EXPECT_FALSE(ReadOutputStamp(DirHandle::Open(dir.path()), "f").has_value());
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Fill(std::size_t n, std::uint8_t v) { return Bytes(n, v); }
const Bytes kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

INSTANTIATE_TEST_SUITE_P(
    Files, OutputStampHostile,
    ::testing::Values(
        std::pair{"JpegComLengthZero", Bytes{0xFF, 0xD8, 0xFF, 0xFE, 0, 0, 'x'}},
        std::pair{"JpegComPastTheEnd", Join({{0xFF, 0xD8, 0xFF, 0xFE, 0, 200}, Text(Sample())})},
        std::pair{"JpegOnlyFillBytes", Join({{0xFF, 0xD8}, Fill(100000, 0xFF)})},
        std::pair{"JpegEndlessApp", Join({{0xFF, 0xD8}, Fill(5000, 0), {0xFF}})},
        std::pair{"PngHugeChunk", Join({kPngSignature, {0xFF, 0xFF, 0xFF, 0xFF}, Text("tEXt")})},
        std::pair{"PngBadCrc", Join({kPngSignature,
                                     {0, 0, 0, static_cast<std::uint8_t>(9 + Sample().size())},
                                     Text("tEXtSoftware"),
                                     {0},
                                     Text(Sample()),
                                     {1, 2, 3, 4}})},
        std::pair{"TiffIfdPastTheEnd", Bytes{'I', 'I', 42, 0, 0xF0, 0xFF, 0xFF, 0xFF}},
        std::pair{"TiffCountPastTheEnd", Bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 0xFF, 0xFF, 1, 2}},
        std::pair{"TiffTextPastTheEnd",
                  Bytes{'I', 'I', 42, 0, 8, 0,    0,    0,    1,    0, 0x31, 1, 2,
                        0,   100, 0,  0, 0, 0xF0, 0xFF, 0xFF, 0xFF, 0, 0,    0, 0}},
        std::pair{"TiffHugeTextCount",
                  Bytes{'M', 'M',  0,    42,   0,    0, 0, 8, 0, 1, 1, 0x31, 0,
                        2,   0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 8, 0, 0, 0,    0}},
        std::pair{"BigTiff", Bytes{'I', 'I', 43, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        std::pair{
            "BmpPixelsPastTheEnd",
            Join({Text("BM"), Fill(8, 0), {0xF0, 0xFF, 0xFF, 0x7F}, {40, 0, 0, 0}, Fill(40, 0)})},
        std::pair{"BmpHugeBlock", Join({Text("BM"),
                                        Fill(8, 0),
                                        {62 + 8, 0, 0, 0},
                                        {40, 0, 0, 0},
                                        Fill(44, 0),
                                        {0xFF, 0xFF, 0xFF, 0xFF},
                                        Text("SHRK")})},
        std::pair{"WebpHugeChunk", Join({Text("RIFF"),
                                         {0xFF, 0xFF, 0xFF, 0xFF},
                                         Text("WEBPSHRK"),
                                         {0xF0, 0xFF, 0xFF, 0xFF},
                                         Text(Sample())})},
        std::pair{"WebpOddChunks", Join({Text("RIFF"),
                                         {100, 0, 0, 0},
                                         Text("WEBPVP8 "),
                                         {0xFF, 0xFF, 0xFF, 0x7F},
                                         Fill(20, 0)})},
        std::pair{"BmffBoxToTheEnd", Join({{0, 0, 0, 16},
                                           Text("ftypavif"),
                                           Fill(4, 0),
                                           {0, 0, 0, 0},
                                           Text("mdat"),
                                           Fill(64, 0)})},
        std::pair{"BmffHugeLargeSize", Join({{0, 0, 0, 16},
                                             Text("ftypavif"),
                                             Fill(4, 0),
                                             {0, 0, 0, 1},
                                             Text("uuid"),
                                             Fill(8, 0xFF),
                                             Fill(40, 0)})},
        std::pair{"BmffTinyBox", Join({{0, 0, 0, 16},
                                       Text("ftypheic"),
                                       Fill(4, 0),
                                       {0, 0, 0, 4},
                                       Text("uuid"),
                                       Fill(40, 0)})},
        std::pair{"BmffCutUuid", Join({{0, 0, 0, 16},
                                       Text("ftypheic"),
                                       Fill(4, 0),
                                       {0, 0, 0, 200},
                                       Text("uuid"),
                                       Fill(10, 0)})}),
    [](const auto& info) { return std::string(info.param.first); });

}  // namespace
}  // namespace shrinkwell
