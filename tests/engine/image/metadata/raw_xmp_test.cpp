// XMP carried whole under --keep-metadata: packets the XMP toolkit refuses, carried as text
// with only what the output changes edited (see xmp_text_test.cpp); Extended XMP written into
// JPEGs (its reading is in jpeg_xmp_test.cpp); the whole XMP in every other format. Outputs
// are read back by exiftool, a reader we did not write, as well as by our own code.
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <optional>
#include <set>

#include "fixture_images.h"
#include "fixture_metadata.h"
#include "fixture_xmp_packets.h"
#include "image/codec/image_encoder.h"
#include "image/metadata/exiv2_library.h"
#include "image/metadata/jpeg_xmp.h"
#include "image/metadata/photo_metadata.h"
#include "image/metadata/raw_xmp.h"
#include "recording_report.h"
#include "run/shrink_run.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Tags = std::map<std::string, std::string>;
constexpr int kWidth = 40, kHeight = 30, kOutWidth = 20, kOutHeight = 15;

std::optional<Bytes> Carried(const Bytes& photo, const MetadataTarget& target, std::string& error) {
  PhotoMetadata metadata;
  Bytes output;
  if (!metadata.Read(photo, error) || !metadata.Fit(target, error) ||
      !EncodeImage(testing::MakePattern(target.width, target.height), target.format, output, error,
                   EncodeSettings{.metadata = metadata.Embedded()}) ||
      !metadata.WriteInto(output, error)) {
    return std::nullopt;
  }
  return output;
}

bool IsLocation(const std::string& key) {
  for (const char* part : {":GPS", "City", "Location", "Country", "State"}) {
    if (key.find(part) != std::string::npos) return true;
  }
  return false;
}

// The values the output must hold instead of the photo's, as exiftool prints them.
const Tags kFitted = {{"XMP-tiff:Orientation", "Horizontal (normal)"},
                      {"XMP-exif:ExifImageWidth", std::to_string(kOutWidth)},
                      {"XMP-exif:ExifImageHeight", std::to_string(kOutHeight)}};

struct PacketCase {
  const char* name;
  testing::XmpPacket (*packet)();
};

struct WholeCase {
  PacketCase packet;
  const char* format_name;
  ImageFormat format;
  bool strip_gps;
};

void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.packet.name; }

class WholeXmp : public ::testing::TestWithParam<WholeCase> {};

// Every XMP property of the photo is in the output with the photo's value, but those the
// output changes (with --strip-gps, the location leaves instead).
TEST_P(WholeXmp, EveryPropertyIsCarried) {
  const WholeCase c = GetParam();
  const Bytes photo = testing::JpegWithXmp(
      testing::JpegBytes(testing::MakePattern(kWidth, kHeight)), c.packet.packet());
  const Tags source = testing::ExiftoolXmpOf(photo);
  ASSERT_GE(source.size(), 4u);
  std::string error;
  const auto output = Carried(photo, {c.format, kOutWidth, kOutHeight, c.strip_gps}, error);
  ASSERT_TRUE(output) << error;
  const Tags carried = testing::ExiftoolXmpOf(*output);
  for (const auto& [key, value] : source) {
    if (key == "XMP-xmpNote:HasExtendedXMP") continue;  // names the extension as written
    const auto at = carried.find(key);
    if (c.strip_gps && IsLocation(key)) {
      EXPECT_EQ(at, carried.end()) << key;
      continue;
    }
    ASSERT_NE(at, carried.end()) << key;
    const auto fitted = kFitted.find(key);
    EXPECT_EQ(at->second, fitted == kFitted.end() ? value : fitted->second) << key;
  }
}

std::vector<WholeCase> WholeCases() {
  const PacketCase packets[] = {{"Digikam", [] { return testing::DigikamXmp(); }},
                                {"Darktable", testing::DarktableXmp},
                                {"Lightroom", testing::LightroomXmp},
                                {"Apple", testing::AppleXmp},
                                {"PixelPortrait", [] { return testing::PixelPortraitXmp(); }}};
  const std::pair<const char*, ImageFormat> formats[] = {
      {"Jpeg", ImageFormat::kJpeg}, {"Png", ImageFormat::kPng},   {"Webp", ImageFormat::kWebp},
      {"Tiff", ImageFormat::kTiff}, {"Heif", ImageFormat::kHeif}, {"Avif", ImageFormat::kAvif}};
  std::vector<WholeCase> cases;
  for (const PacketCase& packet : packets) {
    for (const auto& [format_name, format] : formats) {
      for (bool strip : {false, true}) {
        if (strip && format != ImageFormat::kJpeg && format != ImageFormat::kWebp) continue;
        cases.push_back({packet, format_name, format, strip});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(PacketsAndFormats, WholeXmp, ::testing::ValuesIn(WholeCases()),
                         [](const auto& info) {
                           const WholeCase& c = info.param;
                           return std::string(c.packet.name) + "To" + c.format_name +
                                  (c.strip_gps ? "StripGps" : "");
                         });

// A JPEG output of an Extended XMP photo: the extension is read back whole by our reader,
// and the main packet names it by its MD5.
TEST(WholeXmp, AJpegOutputCarriesTheExtensionNamedByItsDigest) {
  const Bytes photo = testing::JpegWithXmp(
      testing::JpegBytes(testing::MakePattern(kWidth, kHeight)), testing::PixelPortraitXmp());
  std::string error;
  const auto output = Carried(photo, {ImageFormat::kJpeg, kOutWidth, kOutHeight, false}, error);
  ASSERT_TRUE(output) << error;
  const JpegXmp xmp = ReadJpegXmp(*output);
  ASSERT_FALSE(xmp.extension.empty());
  EXPECT_EQ(xmp.guid, testing::Md5Hex(xmp.extension));
  EXPECT_LE(xmp.main.size(), kJpegXmpPacketRoom);
  EXPECT_NE((xmp.main + xmp.extension).find("GDepth:Data"), std::string::npos);
  EXPECT_NE((xmp.main + xmp.extension).find("GImage:Data"), std::string::npos);
}

// A photo that binds a known prefix to a namespace of its own keeps its property in that
// namespace, and changes nothing for the photos handled after it or beside it: the
// process's namespace registry is never changed by a photo.
constexpr char kOtherNamespace[] = "http://example.com/ns/labels/";

Bytes LabelledPhoto(const std::string& uri, const std::string& label) {
  return testing::JpegWithXmp(testing::JpegBytes(testing::MakePattern(kWidth, kHeight)),
                              testing::ColorLabelXmp(uri, label));
}

// exiftool names a namespace's properties by the group of the namespace it knows, and an
// unknown namespace by a group of its own.
void ExpectLabel(const Bytes& output, bool digikam, const std::string& label) {
  const Tags tags = testing::ExiftoolXmpOf(output);
  const auto at = tags.find("XMP-digiKam:ColorLabel");
  if (digikam) {
    ASSERT_NE(at, tags.end());
    EXPECT_EQ(at->second, label);
    return;
  }
  EXPECT_EQ(at, tags.end());
  const auto own = std::find_if(tags.begin(), tags.end(), [&](const auto& tag) {
    return tag.first.find(":ColorLabel") != std::string::npos;
  });
  ASSERT_NE(own, tags.end());
  EXPECT_EQ(own->second, label);
  const std::string packet = ReadJpegXmp(output).main;
  EXPECT_NE(packet.find(kOtherNamespace), std::string::npos) << packet;
}

TEST(XmpNamespaces, APhotoOfItsOwnChangesNothingForTheNext) {
  const MetadataTarget target{ImageFormat::kJpeg, kOutWidth, kOutHeight, false};
  std::string error;
  for (int round = 0; round < 2; ++round) {
    const auto own = Carried(LabelledPhoto(kOtherNamespace, "3"), target, error);
    ASSERT_TRUE(own.has_value()) << error;
    ExpectLabel(*own, false, "3");
    const auto next = Carried(LabelledPhoto(testing::kDigikamNamespace, "5"), target, error);
    ASSERT_TRUE(next.has_value()) << error;
    ExpectLabel(*next, true, "5");
  }
}

class XmpNamespacesInARun : public ::testing::TestWithParam<int> {};

TEST_P(XmpNamespacesInARun, PhotosHandledTogetherKeepTheirOwn) {
  testing::TempDir dir;
  constexpr int kPairs = 4;
  for (int i = 0; i < kPairs; ++i) {
    testing::WriteBytes(dir / ("own" + std::to_string(i) + ".jpg"),
                        LabelledPhoto(kOtherNamespace, "3"));
    testing::WriteBytes(dir / ("dk" + std::to_string(i) + ".jpg"),
                        LabelledPhoto(testing::kDigikamNamespace, "5"));
  }
  ShrinkSettings settings;
  settings.m_strFolder = dir.path();
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 40;
  settings.m_bKeepMetadata = true;
  testing::RecordingReport report;
  ShrinkRun run(settings, report, GetParam());
  run.WalkFolder(settings.m_strFolder);
  ASSERT_EQ(run.Counts().done, 2 * kPairs);
  for (int i = 0; i < kPairs; ++i) {
    ExpectLabel(testing::ReadBytes(dir / ("own" + std::to_string(i) + ".jpg.small.jpg")), false,
                "3");
    ExpectLabel(testing::ReadBytes(dir / ("dk" + std::to_string(i) + ".jpg.small.jpg")), true, "5");
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, XmpNamespacesInARun, ::testing::Values(1, 2),
                         [](const auto& info) { return std::to_string(info.param) + "Jobs"; });

// Which packets travel as text: only those the toolkit refuses, never an empty one.
TEST(RawXmpTest, RefusedByToolkitOnlyWhenItCannotParse) {
  EnsureExiv2Started();
  const std::string parsed =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\"image/jpeg\"/>"
      "</rdf:RDF></x:xmpmeta>";
  const std::string broken = parsed.substr(0, parsed.size() - 14);  // its end cut off
  std::string error;
  bool refused_parsed = true, refused_broken = false, refused_empty = true;
  ASSERT_TRUE(CatchExiv2("test", error, [&] {
    refused_parsed = RefusedByToolkit(parsed);
    refused_broken = RefusedByToolkit(broken);
    refused_empty = RefusedByToolkit("");
  })) << error;
  EXPECT_FALSE(refused_parsed);
  EXPECT_TRUE(refused_broken);
  EXPECT_FALSE(refused_empty);
}

// Exiv2 writes what fits itself, as it always did; our hand writes only the rest.
TEST(RawXmpTest, OwnJpegXmpOnlyForTextOrWhatDoesNotFit) {
  EnsureExiv2Started();
  std::string error;
  ASSERT_TRUE(CatchExiv2("test", error, [&] {
    Exiv2::XmpData small;
    small["Xmp.dc.title"] = "Harbour";
    EXPECT_FALSE(OwnJpegXmp(small, RawXmp{}).has_value());
    RawXmp text;
    text.packet = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">as it stood";
    const auto own_text = OwnJpegXmp(Exiv2::XmpData{}, text);
    ASSERT_TRUE(own_text.has_value());
    EXPECT_EQ(own_text->main, text.packet);
    Exiv2::XmpData large = small;
    large["Xmp.photoshop.Instructions"] = std::string(90000, 'x');
    const auto own_split = OwnJpegXmp(large, RawXmp{});
    ASSERT_TRUE(own_split.has_value());
    EXPECT_FALSE(own_split->extension.empty());
    EXPECT_EQ(own_split->guid.size(), 32u);
  })) << error;
}

}  // namespace
}  // namespace shrinkwell
