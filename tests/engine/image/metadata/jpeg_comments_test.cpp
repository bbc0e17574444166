// A JPEG's comments carried with --keep-metadata: into a JPEG as they were, in their order;
// into WebP and AVIF as XMP dc:description when the photo has none. Checked with exiftool
// as well as our own reader.
#include "image/metadata/jpeg_comments.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "fixture_images.h"
#include "fixture_xmp_packets.h"
#include "image/codec/heif_encoder.h"
#include "image/codec/image_encoder.h"
#include "image/metadata/photo_metadata.h"
#include "image/stamp/output_stamp.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::string_literals;

// A licence line in Latin-1 (0xA9 is the copyright sign), a UTF-8 caption that a C writer
// ended with its NUL, and an earlier run's stamp.
const std::string kLicence = "\xA9 2026 Ana Lima, CC BY 4.0";
const std::string kCaption = "Caf\xC3\xA9 on the quay\0"s;
const std::string kStamp =
    "shrinkwell/1 src=4000x3000 bytes=123456 mtime=1700000000.123456789 scale=0.5 out=2000x1500";

Bytes WithComments(const Bytes& jpeg, const std::vector<std::string>& comments) {
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  for (const std::string& comment : comments) {
    out.insert(out.end(), {0xFF, 0xFE, static_cast<std::uint8_t>((comment.size() + 2) >> 8),
                           static_cast<std::uint8_t>(comment.size() + 2)});
    out.insert(out.end(), comment.begin(), comment.end());
  }
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

Bytes CommentedPhoto(const std::string& xmp = {}) {
  Bytes jpeg = testing::WithExifOrientation(testing::JpegBytes(testing::MakePattern(40, 30)), 1);
  if (!xmp.empty()) jpeg = testing::WithXmpPacket(jpeg, xmp);
  return WithComments(jpeg, {kLicence, kStamp, kCaption});
}

std::optional<Bytes> Carried(const Bytes& photo, ImageFormat format, std::string& error) {
  PhotoMetadata metadata;
  Bytes output;
  const MetadataTarget target{format, 20, 15};
  if (!metadata.Read(photo, error) || !metadata.Fit(target, error) ||
      !EncodeImage(testing::MakePattern(20, 15), format, output, error,
                   EncodeSettings{.metadata = metadata.Embedded()}) ||
      !metadata.WriteInto(output, error)) {
    return std::nullopt;
  }
  return output;
}

// Every Comment exiftool finds, one a line, in file order.
std::string ExiftoolComments(const Bytes& file) {
  testing::TempDir dir;
  const std::string path = dir / "photo.jpg";
  testing::WriteBytes(path, file);
  FILE* pipe = ::popen(("exiftool -a -s3 -Comment '" + path + "' 2>&1").c_str(), "r");
  if (pipe == nullptr) return "(exiftool could not be started)";
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

TEST(JpegComments, GoIntoAJpegAsTheyWereInTheirOrder) {
  std::string error;
  const auto output = Carried(CommentedPhoto(), ImageFormat::kJpeg, error);
  ASSERT_TRUE(output) << error;
  EXPECT_EQ(ReadJpegComments(*output), (std::vector<std::string>{kLicence, kCaption}));
  // exiftool gives a comment's bytes as they are, without the trailing NUL.
  EXPECT_EQ(ExiftoolComments(*output), kLicence + "\nCaf\xC3\xA9 on the quay\n");
}

// The photo's own description wins; without one, the comments one per line, as UTF-8.
TEST(JpegComments, BecomeTheDescriptionOfOtherFormats) {
  const std::string own =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
      "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:description><rdf:Alt><rdf:li "
      "xml:lang='x-default'>Harbour at dawn</rdf:li></rdf:Alt></dc:description>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";
  for (const ImageFormat format : {ImageFormat::kWebp, ImageFormat::kAvif}) {
    if (format == ImageFormat::kAvif && !HeifEncoderAvailable(format)) continue;
    for (const bool has_own : {false, true}) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(format) << (has_own ? " own" : ""));
      std::string error;
      const auto output = Carried(CommentedPhoto(has_own ? own : ""), format, error);
      ASSERT_TRUE(output) << error;
      const auto xmp = testing::ExiftoolXmpOf(*output);
      const auto at = xmp.find("XMP-dc:Description");
      ASSERT_NE(at, xmp.end());
      EXPECT_EQ(at->second, has_own ? "Harbour at dawn"
                                    : "\xC2\xA9 2026 Ana Lima, CC BY 4.0\nCaf\xC3\xA9 on the quay");
    }
  }
}

TEST(JpegComments, ACommentAloneIsCarried) {
  const Bytes photo = WithComments(testing::JpegBytes(testing::MakePattern(40, 30)), {kLicence});
  std::string error;
  const auto output = Carried(photo, ImageFormat::kJpeg, error);
  ASSERT_TRUE(output) << error;
  EXPECT_EQ(ReadJpegComments(*output), std::vector<std::string>{kLicence});
}

}  // namespace
}  // namespace shrinkwell
