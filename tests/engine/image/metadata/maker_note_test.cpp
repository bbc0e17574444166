// Maker notes carried so that their readers still read them: exiv2 rebuilds the notes it
// parses with new offsets; a note it copies as a blob is carried only when its offsets count
// from the note itself; a note whose offsets were already off is left out with a note, and
// a maker note exiv2 refuses never costs the photo the rest of its EXIF. Every value
// exiftool reads in a note is checked in the output.
#include "image/metadata/maker_note.h"

#include <gtest/gtest.h>

#include <optional>

#include "fixture_images.h"
#include "fixture_maker_notes.h"
#include "fixture_metadata.h"
#include "image/codec/image_encoder.h"
#include "image/metadata/photo_metadata.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Tags = std::map<std::string, std::string>;
using testing::MakerNoteLayout;
using testing::NoteBase;

// The photo's metadata read, fitted and written into a JPEG of 20 × 15 (or `format`), as the
// photo step does it; the note it leaves in `note`.
std::optional<Bytes> Carried(const Bytes& photo, std::string& note, std::string& error,
                             ImageFormat format = ImageFormat::kJpeg) {
  PhotoMetadata metadata;
  Bytes output;
  if (!metadata.Read(photo, error) || !metadata.Fit({format, 20, 15, false}, error) ||
      !EncodeImage(testing::MakePattern(20, 15), format, output, error,
                   EncodeSettings{.metadata = metadata.Embedded()}) ||
      !metadata.WriteInto(output, error)) {
    return std::nullopt;
  }
  note = metadata.note();
  return output;
}

// exiftool's tags of the note's group ("Minolta:FlashExposureComp", ...).
Tags GroupOf(const Tags& tags, const std::string& group) {
  Tags found;
  for (const auto& [key, value] : tags) {
    if (key.rfind(group + ":", 0) == 0) found[key] = value;
  }
  return found;
}

Bytes Photo(const testing::MakerNoteFixture& fixture) {
  return testing::WithMakerNote(testing::JpegBytes(testing::MakePattern(40, 30)), fixture);
}

struct NoteCase {
  const char* name;
  testing::MakerNoteFixture fixture;
  const char* group;  // exiftool's
  bool carried;
};

void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }

class MakerNoteValues : public ::testing::TestWithParam<NoteCase> {};

// Carried: exiftool reads every value of the note in the output as in the photo. Left out:
// no tag of the note is left, the note says so and the rest of the EXIF is carried.
TEST_P(MakerNoteValues, ReadTheSameOrAreLeftOutWithANote) {
  const NoteCase& c = GetParam();
  const Bytes photo = Photo(c.fixture);
  const Tags source = GroupOf(testing::ExiftoolTagsOf(photo), c.group);
  ASSERT_FALSE(source.empty());
  std::string note, error;
  const auto output = Carried(photo, note, error);
  ASSERT_TRUE(output) << error;
  const Tags all = testing::ExiftoolTagsOf(*output);
  EXPECT_EQ(all.at("IFD0:Make"), c.fixture.make);
  EXPECT_EQ(all.at("ExifIFD:ExposureTime"), "1/125");
  if (c.carried) {
    EXPECT_EQ(GroupOf(all, c.group), source);
    EXPECT_EQ(note, "");
  } else {
    EXPECT_EQ(GroupOf(all, c.group), Tags{});
    EXPECT_EQ(all.count("ExifIFD:MakerNoteUnknownBinary") + all.count("ExifIFD:MakerNoteUnknown"),
              0u);
    EXPECT_NE(note.find("the maker note was left out: "), std::string::npos) << note;
  }
}

constexpr testing::MakerNoteFixture kMinolta{};
constexpr testing::MakerNoteFixture kCasio{MakerNoteLayout::kCasio2, "CASIO COMPUTER CO.,LTD.",
                                           "EX-Z750"};
constexpr testing::MakerNoteFixture kPentax{MakerNoteLayout::kPentax, "PENTAX Corporation",
                                            "PENTAX K10D"};
constexpr testing::MakerNoteFixture kKodak{MakerNoteLayout::kKodak, "EASTMAN KODAK COMPANY",
                                           "KODAK Z712 IS ZOOM DIGITAL CAMERA"};

testing::MakerNoteFixture With(testing::MakerNoteFixture f, const char* make, bool big,
                               NoteBase base = NoteBase::kTiffHeader) {
  if (make != nullptr) f.make = make;
  f.big_endian = big;
  f.base = base;
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MakerNoteValues,
    ::testing::Values(
        // Parsed by exiv2 and rebuilt with new offsets, in either byte order.
        NoteCase{"MinoltaRebuilt", With(kMinolta, nullptr, false), "Minolta", true},
        NoteCase{"MinoltaRebuiltBigEndian", With(kMinolta, nullptr, true), "Minolta", true},
        NoteCase{"CasioRebuilt", kCasio, "Casio", true},
        NoteCase{"PentaxRebuilt", With(kPentax, nullptr, true), "Pentax", true},
        // Makes exiv2 does not take for these makers: copied as blobs whose offsets count
        // from the TIFF header (the DiMAGE A2's FlashExposureComp 0.46 read 1594.16 moved).
        NoteCase{"KonicaMinoltaBlob", With(kMinolta, "Konica Minolta Camera, Inc.", false),
                 "Minolta", false},
        NoteCase{"CasioBlob", With(kCasio, "Casio Computer Co.,Ltd.", false), "Casio", false},
        NoteCase{"AsahiPentaxBlob", With(kPentax, "Asahi Optical Co.,Ltd", true), "Pentax", false},
        NoteCase{"Kodak", With(kKodak, nullptr, false), "Kodak", false},
        NoteCase{"KodakBigEndian", With(kKodak, nullptr, true), "Kodak", false},
        // Counted from its own start, a Minolta blob reads other bytes already in the photo.
        NoteCase{"KonicaMinoltaSelfRelative",
                 With(kMinolta, "Konica Minolta Camera, Inc.", false, NoteBase::kNoteStart),
                 "Minolta", false},
        // Offsets already off in the photo: exiv2 reads other bytes, or none.
        NoteCase{"MinoltaOffsetsOff", With(kMinolta, nullptr, false, NoteBase::kNoteStart),
                 "Minolta", false},
        NoteCase{"PentaxPastTheEnd", With(kPentax, nullptr, false, NoteBase::kPastTheEnd),
                 "Pentax", false}),
    [](const auto& info) { return info.param.name; });

// exiv2 0.27 has been found to refuse no maker note (huge counts, loops, offsets past the
// segment, cut headers: it reads around them); these stand for one it would refuse, while
// reading, while writing into a JPEG and while preparing a HEIF's EXIF.
struct RefusalCase {
  const char* name;
  MakerNoteRefusal refusal;
  ImageFormat format;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class MakerNoteRefused : public ::testing::TestWithParam<RefusalCase> {
 protected:
  void TearDown() override { RefuseMakerNotesForTest({}); }
};

TEST_P(MakerNoteRefused, LeavesTheRestOfTheExifWithANote) {
  const RefusalCase& c = GetParam();
  const Bytes photo = Photo(kMinolta);
  RefuseMakerNotesForTest(c.refusal);
  std::string note, error;
  const auto output = Carried(photo, note, error, c.format);
  RefuseMakerNotesForTest({});
  ASSERT_TRUE(output) << error;
  EXPECT_NE(note.find("the maker note was left out: exiv2 could not"), std::string::npos) << note;
  EXPECT_NE(note.find("corrupted image metadata"), std::string::npos) << note;
  const Tags tags = testing::MetadataOf(*output);
  EXPECT_EQ(tags.at("Exif.Image.Make"), kMinolta.make);
  EXPECT_EQ(tags.at("Exif.Photo.ExposureTime"), "1/125");
  EXPECT_EQ(tags.count("Exif.Minolta.FlashExposureComp"), 0u);
  EXPECT_EQ(tags.count("Exif.Photo.MakerNote"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, MakerNoteRefused,
    ::testing::Values(RefusalCase{"Reading", {.read = true}, ImageFormat::kJpeg},
                      RefusalCase{"WritingJpeg", {.write = true}, ImageFormat::kJpeg},
                      RefusalCase{"WritingPng", {.write = true}, ImageFormat::kPng},
                      RefusalCase{"PreparingAvif", {.write = true}, ImageFormat::kAvif}),
    [](const auto& info) { return info.param.name; });

// A photo whose EXIF exiv2 refuses for some other reason than its maker note still fails
// (with exiv2's reason): only the maker note is given up.
TEST(MakerNote, AnExifRefusedWithoutOneStillFails) {
  Bytes photo = testing::JpegBytes(testing::MakePattern(20, 10));
  const Bytes app1 = {0xFF, 0xE1, 0xFF, 0xF0, 'E', 'x', 'i', 'f', 0, 0};
  photo.insert(photo.begin() + 2, app1.begin(), app1.end());
  photo.resize(60);
  PhotoMetadata metadata;
  std::string error;
  EXPECT_FALSE(metadata.Read(photo, error));
  EXPECT_EQ(error.rfind("reading metadata: ", 0), 0u) << error;
}

// The bytes given to exiv2 for the read without the note: the note's entry counts 0 bytes,
// in either byte order; nothing else changes.
TEST(MakerNote, TheReadWithoutItZeroesOnlyTheNotesCount) {
  for (bool big : {false, true}) {
    const Bytes photo = Photo(With(kMinolta, nullptr, big));
    const auto without = WithoutMakerNote(photo);
    ASSERT_TRUE(without);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < photo.size(); ++i) changed += photo[i] != (*without)[i];
    EXPECT_GE(changed, 1u);
    EXPECT_LE(changed, 4u);
    const Tags tags = testing::MetadataOf(*without);
    EXPECT_EQ(tags.count("Exif.Minolta.FlashExposureComp"), 0u) << big;
    EXPECT_EQ(tags.at("Exif.Image.Make"), kMinolta.make) << big;
  }
  EXPECT_FALSE(WithoutMakerNote(testing::JpegBytes(testing::MakePattern(20, 10))));
}

}  // namespace
}  // namespace shrinkwell
