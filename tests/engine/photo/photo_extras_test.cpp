// A photo's parts beyond its picture, weighed against the output: the reason a photo is
// passed by names the output format; a HEIF photo's depth maps and auxiliary images, which
// no HEIF output can carry, pass the photo by over itself unless dropped, and stay with the
// photo beside an output. (A JPEG's parts, which an output does carry, are in
// image/jpeg_extras/jpeg_extras_test.cpp.)
#include "photo/photo_extras.h"

#include <gtest/gtest.h>

#include <libheif/heif.h>

#include "fixture_images.h"
#include "fixture_phone_photos.h"
#include "image/codec/heif_encoder.h"
#include "image/pixels/orientation.h"
#include "photo/shrink_photo.h"

namespace shrinkwell {
namespace {

using testing::Bytes;
using testing::PhoneLayout;

constexpr int kWidth = 1200, kHeight = 900;

// The pass-by reason names the output format with the article it takes.
TEST(PhoneChoices, ReasonNamesTheFormatWithItsArticle) {
  const auto phone = testing::MakePhonePhoto(kWidth, kHeight, PhoneLayout::kMotionGoogle);
  const ShrinkSettings settings;
  for (const auto& [format, expected] :
       {std::pair{ImageFormat::kAvif, "an AVIF output"}, {ImageFormat::kWebp, "a WebP output"}}) {
    const ExtrasVerdict verdict =
        WeighPhotoExtras(phone.file, settings, PrimaryFit{0.5}, format, false);
    EXPECT_NE(verdict.cannot_carry.find(expected), std::string::npos) << verdict.cannot_carry;
  }
}

// A phone maker's trailer of metadata blocks alone (here a capture time and a country code)
// goes with a JPEG output and is dropped with a note for WebP and AVIF, its time handed on
// for the XMP; one block that may hold a picture keeps the photo passed by there.
TEST(PhoneChoices, ASeftTrailerOfMetadataAloneIsDroppedWhereItCannotGo) {
  const Bytes jpeg = testing::JpegBytes(testing::MakePattern(kWidth, kHeight));
  const Bytes time = {'1', '7', '0', '0', '0', '0', '0', '0', '0', '0', '1', '2', '3'};
  const Bytes metadata_only = testing::SeftPhoto(
      jpeg, {{"Image_UTC_Data", 0x0A01, time}, {"MCC_Data", 0x0A20, {'2', '6', '2'}}});
  const Bytes with_other = testing::SeftPhoto(
      jpeg, {{"Image_UTC_Data", 0x0A01, time}, {"DualShot_1", 0x0BA1, testing::FakeMp4(200)}});
  const ShrinkSettings settings;
  for (const ImageFormat format : {ImageFormat::kWebp, ImageFormat::kAvif}) {
    const ExtrasVerdict dropped =
        WeighPhotoExtras(metadata_only, settings, PrimaryFit{0.5}, format, false);
    EXPECT_EQ(dropped.cannot_carry, "");
    ASSERT_TRUE(dropped.carried);
    EXPECT_TRUE(dropped.carried->tail.empty());
    EXPECT_NE(dropped.unasked.find("trailer dropped"), std::string::npos) << dropped.unasked;
    EXPECT_EQ(dropped.dropped_capture_millis, 1'700'000'000'123);
    const ExtrasVerdict passed =
        WeighPhotoExtras(with_other, settings, PrimaryFit{0.5}, format, false);
    EXPECT_NE(passed.cannot_carry, "");
  }
  const ExtrasVerdict carried =
      WeighPhotoExtras(metadata_only, settings, PrimaryFit{0.5}, ImageFormat::kJpeg, false);
  ASSERT_TRUE(carried.carried);
  EXPECT_FALSE(carried.carried->tail.empty());
  EXPECT_EQ(carried.dropped_capture_millis, std::nullopt);
}

// A HEIF photo whose auxiliary image has the type `urn` (26 characters): libheif writes
// an alpha plane as an auxiliary image of type "urn:mpeg:hevc:2015:auxid:1", whose auxC box is
// given another type of the same length, so that the file stays whole.
Bytes HeifWithAuxiliary(const std::string& urn) {
  const std::string alpha = "urn:mpeg:hevc:2015:auxid:1";
  EXPECT_EQ(urn.size(), alpha.size());
  const Image pattern = testing::MakePattern(kWidth, kHeight);
  heif_image* image = nullptr;
  heif_image_create(kWidth, kHeight, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &image);
  heif_image_add_plane(image, heif_channel_interleaved, kWidth, kHeight, 8);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::copy_n(pattern.Row(y) + x * 4, 3, plane + y * stride + x * 4);
      plane[y * stride + x * 4 + 3] = static_cast<std::uint8_t>(x);
    }
  }
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
  heif_context_encode_image(context, image, encoder, nullptr, nullptr);
  Bytes file;
  heif_writer writer{};
  writer.writer_api_version = 1;
  writer.write = [](heif_context*, const void* data, size_t size, void* out) {
    auto* bytes = static_cast<Bytes*>(out);
    bytes->insert(bytes->end(), static_cast<const std::uint8_t*>(data),
                  static_cast<const std::uint8_t*>(data) + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
  };
  heif_context_write(context, &writer, &file);
  heif_encoder_release(encoder);
  heif_image_release(image);
  heif_context_free(context);
  const auto at = std::search(file.begin(), file.end(), alpha.begin(), alpha.end());
  EXPECT_NE(at, file.end());
  if (at != file.end()) std::copy(urn.begin(), urn.end(), at);
  return file;
}

struct HeifCase {
  const char* name;
  std::string urn;
  bool over_photo;
  bool drop_hdr;
  PhotoStatus status;
  const char* says;  // in the reason or the note
};

class HeifAuxiliaries : public ::testing::TestWithParam<HeifCase> {};

TEST_P(HeifAuxiliaries, PassedByOverThePhotoUnlessDropped) {
  if (!HeifEncoderAvailable(ImageFormat::kHeif)) GTEST_SKIP() << "no HEIF encoder";
  const HeifCase& c = GetParam();
  const Bytes photo = HeifWithAuxiliary(c.urn);
  testing::TempDir dir;
  const std::string path = dir / "p.heic";
  testing::WriteBytes(path, photo);
  ShrinkSettings settings;
  settings.m_strFolder = dir.path().string();
  settings.m_strExtensions = ".heic";
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 1000;
  settings.m_bOverwrite = c.over_photo;
  settings.m_bDropHdr = c.drop_hdr;
  WrittenFiles written;
  const PhotoOutcome outcome = ShrinkPhoto(LocatePhoto(path), settings, written);
  EXPECT_EQ(outcome.status, c.status) << outcome.detail;
  const std::string said = outcome.status == PhotoStatus::kPassed ? outcome.detail : outcome.note;
  EXPECT_NE(said.find(c.says), std::string::npos) << said;
  if (c.status == PhotoStatus::kPassed) {
    EXPECT_EQ(outcome.pass_reason, PassReason::kCannotCarry);
    EXPECT_EQ(testing::ReadBytes(path), photo);
  }
}

void PrintTo(const HeifCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Heif, HeifAuxiliaries,
    ::testing::Values(
        HeifCase{"DepthOver", "urn:example:aux:depthmap:1", true, true, PhotoStatus::kPassed,
                 "urn:example:aux:depthmap:1"},
        HeifCase{"GainMapOver", "urn:example:aux:hdrgainmap", true, false, PhotoStatus::kPassed,
                 "--drop-hdr"},
        HeifCase{"GainMapDropped", "urn:example:aux:hdrgainmap", true, true, PhotoStatus::kDone,
                 "--drop-hdr"},
        HeifCase{"Beside", "urn:example:aux:depthmap:1", false, false, PhotoStatus::kDone,
                 "keeps"},
        HeifCase{"AlphaIsNoPart", "urn:mpeg:hevc:2015:auxid:1", true, false, PhotoStatus::kDone,
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shrinkwell
