// The metadata layer on its own: a photo's EXIF, XMP and IPTC read, fitted to an output and
// written into it, for every output format; photos without metadata; exiv2's failures as
// answers; many photos at once.
#include "image/metadata/photo_metadata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <thread>

#include "fixture_images.h"
#include "fixture_metadata.h"
#include "fixture_xmp_packets.h"
#include "image/codec/heif_encoder.h"
#include "image/codec/image_encoder.h"
#include "image/metadata/exiv2_library.h"
#include "image/metadata/iptc_times.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Tags = std::map<std::string, std::string>;

std::string ValueOf(const Tags& tags, const std::string& key) {
  const auto at = tags.find(key);
  return at == tags.end() ? "(absent)" : at->second;
}

std::vector<std::string> KeysStartingWith(const Tags& tags, const std::string& prefix) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : tags) {
    if (key.compare(0, prefix.size(), prefix) == 0) keys.push_back(key);
  }
  return keys;
}

// The photo's metadata carried as the photo step carries it: read, fitted to `target`, then
// written into a pattern of the target's sides encoded in its format. Empty, with the reason
// in `error`, when a step fails.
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

bool HasIptcRoom(ImageFormat format) {
  return format == ImageFormat::kJpeg || format == ImageFormat::kPng ||
         format == ImageFormat::kTiff;
}

struct CarryCase {
  const char* name;
  ImageFormat format;
  bool strip_gps;
};

void PrintTo(const CarryCase& c, std::ostream* os) { *os << c.name; }

class CarryMetadata : public ::testing::TestWithParam<CarryCase> {};

// A 40 × 30 JPEG stored on its side (orientation 6) with every fixture tag, carried into a
// 15 × 20 upright output.
TEST_P(CarryMetadata, KeepsTheTagsAndMakesThemTrueOfTheOutput) {
  const CarryCase c = GetParam();
  const Bytes photo = testing::WithMetadata(testing::JpegBytes(testing::MakePattern(40, 30)), 40,
                                            30, {.orientation = 6});
  const Tags source = testing::MetadataOf(photo);
  ASSERT_EQ(ValueOf(source, "Exif.Image.Orientation"), "6");
  ASSERT_NE(KeysStartingWith(source, "Exif.Thumbnail."), std::vector<std::string>{});
  ASSERT_NE(KeysStartingWith(source, "Exif.GPSInfo."), std::vector<std::string>{});
  ASSERT_EQ(ValueOf(source, "Exif.Photo.PixelXDimension"), "40");
  PhotoMetadata metadata;
  std::string error;
  ASSERT_TRUE(metadata.Read(photo, error)) << error;
  ASSERT_TRUE(metadata.Fit({c.format, 15, 20, c.strip_gps}, error)) << error;
  EXPECT_EQ(metadata.Embedded() != nullptr,
            c.format == ImageFormat::kHeif || c.format == ImageFormat::kAvif);
  Bytes output;
  ASSERT_TRUE(EncodeImage(testing::MakePattern(15, 20, 1), c.format, output, error,
                          EncodeSettings{.metadata = metadata.Embedded()}))
      << error;
  const Bytes encoded = output;
  ASSERT_TRUE(metadata.WriteInto(output, error)) << error;

  const Tags tags = testing::MetadataOf(output);
  EXPECT_EQ(ValueOf(tags, "Exif.Image.Make"), testing::kFixtureMake);
  EXPECT_EQ(ValueOf(tags, "Exif.Image.Model"), testing::kFixtureModel);
  EXPECT_EQ(ValueOf(tags, "Xmp.xmp.Rating"), testing::kFixtureRating);
  if (HasIptcRoom(c.format)) {
    EXPECT_EQ(ValueOf(tags, "Iptc.Application2.Caption"), testing::kFixtureCaption);
  } else {
    EXPECT_NE(ValueOf(tags, "Xmp.dc.description").find(testing::kFixtureCaption),
              std::string::npos);
  }
  EXPECT_EQ(ValueOf(tags, "Exif.Image.Orientation"), "1");
  EXPECT_EQ(ValueOf(tags, "Xmp.tiff.Orientation"), "1");
  EXPECT_EQ(KeysStartingWith(tags, "Exif.Thumbnail."), std::vector<std::string>{});
  EXPECT_EQ(ValueOf(tags, "Exif.Photo.PixelXDimension"), "15");
  EXPECT_EQ(ValueOf(tags, "Exif.Photo.PixelYDimension"), "20");
  EXPECT_EQ(ValueOf(tags, "Xmp.exif.PixelXDimension"), "15");
  EXPECT_EQ(ValueOf(tags, "Xmp.exif.PixelYDimension"), "20");
  if (tags.count("Exif.Image.ImageWidth") != 0) {
    EXPECT_EQ(ValueOf(tags, "Exif.Image.ImageWidth"), "15");
    EXPECT_EQ(ValueOf(tags, "Exif.Image.ImageLength"), "20");
  }
  EXPECT_EQ(ValueOf(tags, "Exif.Photo.ColorSpace"), "1");  // the output is sRGB
  if (c.strip_gps) {
    EXPECT_EQ(KeysStartingWith(tags, "Exif.GPSInfo."), std::vector<std::string>{});
    EXPECT_EQ(KeysStartingWith(tags, "Xmp.exif.GPS"), std::vector<std::string>{});
    EXPECT_EQ(KeysStartingWith(tags, "Xmp.iptcExt.Location"), std::vector<std::string>{});
    for (const char* key : testing::kFixtureIptcPlaceKeys)
      EXPECT_EQ(ValueOf(tags, key), "(absent)");
    for (const char* key : testing::kFixtureXmpPlaceKeys) EXPECT_EQ(ValueOf(tags, key), "(absent)");
  } else {
    EXPECT_EQ(ValueOf(tags, "Exif.GPSInfo.GPSLatitude"), testing::kFixtureLatitude);
    EXPECT_NE(ValueOf(tags, "Xmp.exif.GPSLatitude"), "(absent)");
    for (const char* key : testing::kFixtureXmpPlaceKeys)
      EXPECT_NE(ValueOf(tags, key), "(absent)") << key;
    EXPECT_EQ(ValueOf(tags, "Xmp.photoshop.City"), testing::kFixtureCity);
    EXPECT_EQ(KeysStartingWith(tags, "Xmp.iptcExt.LocationShown[1]/").size(), 3u);
    if (HasIptcRoom(c.format)) {
      for (const char* key : testing::kFixtureIptcPlaceKeys)
        EXPECT_NE(ValueOf(tags, key), "(absent)") << key;
      EXPECT_EQ(ValueOf(tags, "Iptc.Application2.City"), testing::kFixtureCity);
    }
  }

  // Writing the metadata leaves the encoded pixels as they were.
  std::string decode_error;
  const Image written = testing::DecodeBytes(output, decode_error);
  ASSERT_EQ(decode_error, "");
  EXPECT_EQ(testing::MaxDifference(written, testing::DecodeBytes(encoded, decode_error)), 0);
  EXPECT_EQ(written.width, 15);
}

// A tag of exiftool's ("Group:Tag") that names a place: by position (GPS*) or in words
// (City, Sub-location, Province-State, Country*, Location*, State and the fields of the IPTC
// Extension's location structures, which exiftool flattens into LocationShownCity, ...).
bool IsPlaceTag(const std::string& group_and_tag) {
  std::string tag = group_and_tag.substr(group_and_tag.find(':') + 1);
  std::transform(tag.begin(), tag.end(), tag.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  for (const char* word : {"gps", "city", "location", "state", "country", "province"}) {
    if (tag.find(word) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> PlaceTags(const Tags& tags) {
  std::vector<std::string> places;
  for (const auto& [tag, value] : tags) {
    if (IsPlaceTag(tag)) places.push_back(tag + "=" + value);
  }
  return places;
}

// The same, read back by exiftool instead of exiv2: with strip-gps no place is left in any
// block, and the make, rating and caption stay; without it the place is there in words.
TEST_P(CarryMetadata, ExiftoolFindsNoPlaceAfterStripGpsAndTheRestKept) {
  const CarryCase c = GetParam();
  const Bytes photo = testing::WithMetadata(testing::JpegBytes(testing::MakePattern(40, 30)), 40,
                                            30, {.orientation = 6});
  std::string error;
  const auto output = Carried(photo, {c.format, 15, 20, c.strip_gps}, error);
  ASSERT_TRUE(output) << error;
  const Tags tags = testing::ExiftoolTagsOf(*output);
  EXPECT_EQ(ValueOf(tags, "IFD0:Make"), testing::kFixtureMake);
  EXPECT_EQ(ValueOf(tags, "XMP-xmp:Rating"), testing::kFixtureRating);
  const std::string caption = HasIptcRoom(c.format) ? ValueOf(tags, "IPTC:Caption-Abstract")
                                                    : ValueOf(tags, "XMP-dc:Description");
  EXPECT_EQ(caption, testing::kFixtureCaption);
  if (c.strip_gps) {
    EXPECT_EQ(PlaceTags(tags), std::vector<std::string>{});
  } else {
    EXPECT_NE(ValueOf(tags, "GPS:GPSLatitude"), "(absent)");
    EXPECT_EQ(ValueOf(tags, "XMP-photoshop:City"), testing::kFixtureCity);
    EXPECT_EQ(ValueOf(tags, "XMP-iptcExt:LocationShownCity"), testing::kFixtureCity);
    if (HasIptcRoom(c.format)) EXPECT_EQ(ValueOf(tags, "IPTC:City"), testing::kFixtureCity);
  }
}

std::string CaseName(const ::testing::TestParamInfo<CarryCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Formats, CarryMetadata,
                         ::testing::Values(CarryCase{"Jpeg", ImageFormat::kJpeg, false},
                                           CarryCase{"JpegStripGps", ImageFormat::kJpeg, true},
                                           CarryCase{"Png", ImageFormat::kPng, false},
                                           CarryCase{"PngStripGps", ImageFormat::kPng, true},
                                           CarryCase{"Webp", ImageFormat::kWebp, false},
                                           CarryCase{"WebpStripGps", ImageFormat::kWebp, true},
                                           CarryCase{"Tiff", ImageFormat::kTiff, false},
                                           CarryCase{"TiffStripGps", ImageFormat::kTiff, true},
                                           CarryCase{"Heif", ImageFormat::kHeif, false},
                                           CarryCase{"HeifStripGps", ImageFormat::kHeif, true},
                                           CarryCase{"Avif", ImageFormat::kAvif, false},
                                           CarryCase{"AvifStripGps", ImageFormat::kAvif, true}),
                         CaseName);

// A capture time from a dropped phone trailer goes into the XMP only where the photo states
// none (the fixture's EXIF DateTimeOriginal wins).
TEST(PhotoMetadata, ACaptureTimeIsAddedOnlyWhereThePhotoHasNone) {
  const Bytes jpeg = testing::JpegBytes(testing::MakePattern(20, 10));
  const std::pair<Bytes, std::string> cases[] = {
      {testing::WithExifOrientation(jpeg, 1), "2023:11:14 22:13:20.123Z"},
      {testing::WithMetadata(jpeg, 20, 10, {}), "(absent)"}};
  for (const auto& [photo, expected] : cases) {
    for (const ImageFormat format : {ImageFormat::kWebp, ImageFormat::kAvif}) {
      if (format == ImageFormat::kAvif && !HeifEncoderAvailable(format)) continue;
      PhotoMetadata metadata;
      Bytes output;
      std::string error;
      ASSERT_TRUE(metadata.Read(photo, error) && metadata.AddCaptureTime(1'700'000'000'123, error) &&
                  metadata.Fit({format, 20, 10}, error) &&
                  EncodeImage(testing::MakePattern(20, 10), format, output, error,
                              EncodeSettings{.metadata = metadata.Embedded()}) &&
                  metadata.WriteInto(output, error))
          << error;
      EXPECT_EQ(ValueOf(testing::ExiftoolXmpOf(output), "XMP-exif:DateTimeOriginal"), expected);
    }
  }
}

TEST(PhotoMetadata, APhotoWithoutMetadataLeavesTheOutputAsEncoded) {
  PhotoMetadata metadata;
  std::string error;
  ASSERT_TRUE(metadata.Read(testing::JpegBytes(testing::MakePattern(20, 10)), error)) << error;
  EXPECT_TRUE(metadata.empty());
  ASSERT_TRUE(metadata.Fit({ImageFormat::kHeif, 10, 5, false}, error)) << error;
  EXPECT_EQ(metadata.Embedded(), nullptr);
  Bytes output;
  ASSERT_TRUE(EncodeImage(testing::MakePattern(10, 5), ImageFormat::kJpeg, output, error));
  const Bytes encoded = output;
  ASSERT_TRUE(metadata.WriteInto(output, error)) << error;
  EXPECT_EQ(output, encoded);
}

bool Holds(const Bytes& file, std::string_view text) {
  return std::search(file.begin(), file.end(), text.begin(), text.end()) != file.end();
}

// PNG keeps EXIF in its eXIf chunk, where libpng, browsers and our own decoder look, not in
// the text chunk exiv2 would write.
TEST(PhotoMetadata, APngOutputKeepsItsExifInTheExifChunk) {
  const Bytes photo = testing::WithMetadata(testing::JpegBytes(testing::MakePattern(20, 10)), 20,
                                            10, {.orientation = 6});
  std::string error;
  const auto output = Carried(photo, {ImageFormat::kPng, 10, 20, false}, error);
  ASSERT_TRUE(output) << error;
  EXPECT_TRUE(Holds(*output, "eXIf"));
  EXPECT_FALSE(Holds(*output, "Raw profile type exif"));
  EXPECT_EQ(ValueOf(testing::MetadataOf(*output), "Exif.Image.Make"), testing::kFixtureMake);
}

TEST(PhotoMetadata, TheXmpOwnDescriptionWinsOverTheIptcCaptionFoldedIntoIt) {
  const Bytes photo = testing::WithMetadata(testing::JpegBytes(testing::MakePattern(20, 10)), 20,
                                            10, {.xmp_description = "In the XMP's own words"});
  std::string error;
  const auto output = Carried(photo, {ImageFormat::kWebp, 20, 10, false}, error);
  ASSERT_TRUE(output) << error;
  const std::string description = ValueOf(testing::MetadataOf(*output), "Xmp.dc.description");
  EXPECT_NE(description.find("In the XMP's own words"), std::string::npos) << description;
  EXPECT_EQ(description.find(testing::kFixtureCaption), std::string::npos) << description;
}

TEST(PhotoMetadata, WhatExiv2CannotReadIsAnAnswer) {
  // A JPEG whose first segment claims more bytes than the file has.
  Bytes photo = testing::JpegBytes(testing::MakePattern(20, 10));
  const Bytes app1 = {0xFF, 0xE1, 0xFF, 0xF0, 'E', 'x', 'i', 'f', 0, 0};
  photo.insert(photo.begin() + 2, app1.begin(), app1.end());
  photo.resize(60);
  PhotoMetadata metadata;
  std::string error;
  EXPECT_FALSE(metadata.Read(photo, error));
  EXPECT_EQ(error.rfind("reading metadata: ", 0), 0u) << error;
}

TEST(PhotoMetadata, WhatExiv2CannotWriteIsAnAnswerAndLeavesTheOutput) {
  // A packet the XMP toolkit refuses, beyond the 64 KiB of one JPEG segment: a PNG holds it,
  // a JPEG cannot (splitting it into Extended XMP needs it parsed).
  const Bytes photo = testing::WithXmpPacket(
      testing::PngBytes(testing::MakePattern(20, 10), {2, 8}), testing::DigikamXmp(70000).main);
  PhotoMetadata metadata;
  std::string error;
  ASSERT_TRUE(metadata.Read(photo, error)) << error;
  ASSERT_TRUE(metadata.Fit({ImageFormat::kJpeg, 20, 10, false}, error)) << error;
  Bytes output;
  ASSERT_TRUE(EncodeImage(testing::MakePattern(20, 10), ImageFormat::kJpeg, output, error));
  const Bytes encoded = output;
  EXPECT_FALSE(metadata.WriteInto(output, error));
  EXPECT_EQ(error.rfind("writing metadata: ", 0), 0u) << error;
  EXPECT_EQ(output, encoded);
}

// A photo whose IFD0 holds an entry of a type number TIFF does not define (exiv2 keeps such
// an entry and would write it back): in a TIFF output it lands in the image's own directory,
// which libtiff then refuses.
TEST(PhotoMetadata, AnEntryOfNoTiffTypeIsLeftOut) {
  Bytes photo = testing::JpegBytes(testing::MakePattern(20, 10));
  {
    EnsureExiv2Started();
    auto image = Exiv2::ImageFactory::open(photo.data(), static_cast<long>(photo.size()));
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = testing::kFixtureMake;
    Exiv2::DataValue odd(static_cast<Exiv2::TypeId>(78));
    odd.read("1 2 3 4");
    exif.add(Exiv2::ExifKey("Exif.Image.0x6669"), &odd);
    image->setExifData(exif);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    photo.resize(io.size());
    io.seek(0, Exiv2::BasicIo::beg);
    io.read(photo.data(), static_cast<long>(photo.size()));
  }
  ASSERT_EQ(testing::MetadataOf(photo).count("Exif.Image.0x6669"), 1u);
  std::string error;
  const auto output = Carried(photo, {ImageFormat::kTiff, 20, 10, false}, error);
  ASSERT_TRUE(output) << error;
  const Tags tags = testing::MetadataOf(*output);
  EXPECT_EQ(ValueOf(tags, "Exif.Image.Make"), testing::kFixtureMake);
  EXPECT_EQ(tags.count("Exif.Image.0x6669"), 0u);
  std::string decode_error;
  EXPECT_EQ(testing::DecodeBytes(*output, decode_error).width, 20) << decode_error;
}

// `photo` with its XMP replaced by a packet declaring a namespace of its own, which no
// earlier photo in this process has used: reading it registers the namespace.
Bytes WithOwnNamespace(const Bytes& photo, int n) {
  const std::string prefix = "shrinktest" + std::to_string(n);
  const std::string packet =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
      "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:" +
      prefix + "=\"http://shrinkwell.invalid/test/" + std::to_string(n) + "/\" xmp:Rating=\"" +
      testing::kFixtureRating + "\" " + prefix + ":Note=\"photo " + std::to_string(n) +
      "\"/></rdf:RDF></x:xmpmeta>";
  EnsureExiv2Started();
  auto image = Exiv2::ImageFactory::open(photo.data(), static_cast<long>(photo.size()));
  image->readMetadata();
  image->setXmpPacket(packet);
  image->writeXmpFromPacket(true);
  image->writeMetadata();
  Exiv2::BasicIo& io = image->io();
  Bytes bytes(io.size());
  io.seek(0, Exiv2::BasicIo::beg);
  io.read(bytes.data(), static_cast<long>(bytes.size()));
  return bytes;
}

// IPTC times stored without a zone are carried without one, not as UTC; a time with a zone
// keeps it. Read by exiftool in the photo and in its output.
TEST(PhotoMetadata, IptcTimesKeepTheAbsenceOfAZone) {
  const std::string iim =
      testing::IimDataset(1, 90, "\x1B%G") +  // UTF-8
      testing::IimDataset(2, 0, std::string("\0\4", 2)) + testing::IimDataset(2, 55, "20210605") +
      testing::IimDataset(2, 60, "054107") + testing::IimDataset(2, 62, "20210605") +
      testing::IimDataset(2, 63, "054107+0200") +
      testing::IimDataset(2, 120, testing::kFixtureCaption);
  const Bytes photo = testing::WithIptcBlock(testing::JpegBytes(testing::MakePattern(40, 30)), iim);
  const Tags source = testing::ExiftoolTagsOf(photo);
  ASSERT_EQ(ValueOf(source, "IPTC:TimeCreated"), "05:41:07");
  std::string error;
  const auto output = Carried(photo, {ImageFormat::kJpeg, 20, 15, false}, error);
  ASSERT_TRUE(output) << error;
  const Tags carried = testing::ExiftoolTagsOf(*output);
  for (const char* tag : {"IPTC:TimeCreated", "IPTC:DigitalCreationTime", "IPTC:DateCreated",
                          "IPTC:Caption-Abstract"}) {
    EXPECT_EQ(ValueOf(carried, tag), ValueOf(source, tag)) << tag;
  }
  // exiv2 reads any time with a zone; the block holds the dataset as the photo did.
  EXPECT_NE(JpegIptcBlock(*output).find(testing::IimDataset(2, 60, "054107")), std::string::npos);
}

// Several photos at once on their own threads, each turned its own way and with an XMP
// namespace of its own, which their threads register with exiv2 at the same time; the first
// XMP any of them touches starts exiv2's XMP toolkit. A namespace is new to the process only
// once, so each round brings new ones: a race over the registry shows in some rounds only.
TEST(PhotoMetadata, PhotosOnManyThreadsKeepTheirOwnMetadata) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<Bytes> photos, outputs(kThreads);
    for (int i = 0; i < kThreads; ++i) {
      photos.push_back(WithOwnNamespace(
          testing::WithMetadata(testing::JpegBytes(testing::MakePattern(24, 16, i)), 24, 16,
                                {.orientation = 1 + i}),
          round * kThreads + i));
    }
    std::vector<std::string> errors(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        PhotoMetadata metadata;
        const ImageFormat format = i % 2 == 0 ? ImageFormat::kJpeg : ImageFormat::kWebp;
        const bool swapped = 1 + i >= 5;
        if (metadata.Read(photos[i], errors[i]) &&
            metadata.Fit({format, swapped ? 8 : 12, swapped ? 12 : 8, i % 3 == 0}, errors[i]) &&
            EncodeImage(testing::MakePattern(swapped ? 8 : 12, swapped ? 12 : 8), format,
                        outputs[i], errors[i])) {
          metadata.WriteInto(outputs[i], errors[i]);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < kThreads; ++i) {
      const int n = round * kThreads + i;
      EXPECT_EQ(errors[i], "") << n;
      const Tags tags = testing::MetadataOf(outputs[i]);
      EXPECT_EQ(ValueOf(tags, "Xmp.shrinktest" + std::to_string(n) + ".Note"),
                "photo " + std::to_string(n));
      EXPECT_EQ(ValueOf(tags, "Xmp.xmp.Rating"), testing::kFixtureRating) << n;
      EXPECT_EQ(ValueOf(tags, "Exif.Image.Orientation"), "1") << n;
      EXPECT_EQ(ValueOf(tags, "Exif.Photo.PixelXDimension"), 1 + i >= 5 ? "8" : "12") << n;
      EXPECT_EQ(KeysStartingWith(tags, "Exif.GPSInfo.").empty(), i % 3 == 0) << n;
    }
  }
}

}  // namespace
}  // namespace shrinkwell
