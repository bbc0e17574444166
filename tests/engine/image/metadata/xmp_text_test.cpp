// An XMP packet the XMP toolkit refuses, fitted to the output as text: only what the output
// changes is edited, attributes and elements alike and under any prefix; the location goes
// with strip-gps, and a packet whose location cannot be found for certain is refused.
#include "image/metadata/xmp_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shrinkwell {
namespace {

struct TextCase {
  const char* name;
  const char* properties;  // inside one rdf:Description
  bool strip_gps;
  bool refused;
  std::vector<const char*> kept;  // texts the result must hold
  std::vector<const char*> gone;  // and must not
};

class XmpTextEdits : public ::testing::TestWithParam<TextCase> {};

TEST_P(XmpTextEdits, ChangeOnlyWhatTheOutputChanges) {
  const TextCase& c = GetParam();
  std::string packet =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
      "xmlns:tiff='http://ns.adobe.com/tiff/1.0/' xmlns:T='http://ns.adobe.com/tiff/1.0/' "
      "xmlns:exif='http://ns.adobe.com/exif/1.0/' "
      "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' "
      "xmlns:xmp='http://ns.adobe.com/xap/1.0/'";
  packet += std::string(c.properties) + "</rdf:Description></rdf:RDF></x:xmpmeta>";
  std::string note;
  const XmpTextFit fit = FitXmpText(packet, {20, 15, c.strip_gps}, note);
  ASSERT_EQ(fit == XmpTextFit::kRefused, c.refused) << note;
  if (c.refused) return;
  for (const char* text : c.kept) EXPECT_NE(packet.find(text), std::string::npos) << text;
  for (const char* text : c.gone) EXPECT_EQ(packet.find(text), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmpTextEdits,
    ::testing::Values(
        TextCase{"Attribute",
                 " tiff:Orientation=\"6\" xmp:Rating='5'>",
                 false,
                 false,
                 {"tiff:Orientation=\"1\"", "xmp:Rating='5'"},
                 {"\"6\""}},
        TextCase{"Element",
                 "><tiff:Orientation>8</tiff:Orientation><exif:PixelXDimension>40"
                 "</exif:PixelXDimension><xmp:Rating>5</xmp:Rating><xmp:Rating>2</xmp:Rating>",
                 false,
                 false,
                 {"<tiff:Orientation>1<", "<exif:PixelXDimension>20<", ">5<", ">2<"},
                 {">8<"}},
        TextCase{
            "OtherPrefix", " T:Orientation='3'>", false, false, {"T:Orientation='1'"}, {"'3'"}},
        TextCase{"LocationLeaves",
                 " photoshop:City='Brest'><exif:GPSLatitude>48,20.1N</exif:GPSLatitude>"
                 "<xmp:Rating>5</xmp:Rating>",
                 true,
                 false,
                 {"<xmp:Rating>5<"},
                 {"Brest", "GPS"}},
        TextCase{"LocationKeptWithoutTheChoice",
                 " photoshop:City='Brest'>",
                 false,
                 false,
                 {"Brest"},
                 {}},
        TextCase{"UnreadableTextWithALocation",
                 "><!-- x --><exif:GPSLatitude>1</exif:GPSLatitude>",
                 true,
                 true,
                 {},
                 {}},
        TextCase{"UnreadableTextWithoutALocation",
                 "><!-- x --><xmp:Rating>5</xmp:Rating>",
                 true,
                 false,
                 {"<!-- x -->", "<xmp:Rating>5<"},
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shrinkwell
