// The tags of an XMP packet's text, for edits made to the text itself: where each tag and
// attribute lies, which element ends where, the namespaces bound; and nothing at all for
// text that is not the plain XML XMP writers produce.
#include "image/metadata/xmp_tags.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace shrinkwell {
namespace {

constexpr std::string_view kPacket =
    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" tiff:Orientation='6'/>"
    "<rdf:Description><tiff:Make>A &amp; B</tiff:Make></rdf:Description>"
    "</rdf:RDF></x:xmpmeta><?xpacket end='w'?>";

TEST(ScanXmpTagsTest, EveryTagWithWhereItLies) {
  const auto tags = ScanXmpTags(kPacket);
  ASSERT_TRUE(tags.has_value());
  ASSERT_EQ(tags->size(), 9u);  // the xpacket lines are stepped over
  const XmpTag& empty = (*tags)[2];
  EXPECT_EQ(empty.name, "rdf:Description");
  EXPECT_TRUE(empty.self_closing);
  EXPECT_EQ(kPacket.substr(empty.begin, 1), "<");
  EXPECT_EQ(kPacket.substr(empty.end - 2, 2), "/>");
  ASSERT_EQ(empty.attributes.size(), 2u);
  const XmpAttribute& orientation = empty.attributes[1];
  EXPECT_EQ(orientation.name, "tiff:Orientation");
  EXPECT_EQ(orientation.value, "6");  // single quotes as well as double
  EXPECT_EQ(kPacket.substr(orientation.begin, orientation.end - orientation.begin),
            " tiff:Orientation='6'");
  EXPECT_EQ(kPacket.substr(orientation.value_begin, orientation.value_end - orientation.value_begin),
            "6");
  EXPECT_TRUE((*tags)[5].closing);
  EXPECT_EQ((*tags)[5].name, "tiff:Make");
  // An element's end: the tag itself when empty, its end tag otherwise.
  EXPECT_EQ(ElementEnd(*tags, 2), empty.end);
  EXPECT_EQ(ElementEnd(*tags, 3), (*tags)[6].end);
  EXPECT_EQ(kPacket.substr((*tags)[4].end, (*tags)[5].begin - (*tags)[4].end), "A &amp; B");
  EXPECT_FALSE(ElementEnd(*tags, 5).has_value());  // an end tag begins no element
}

TEST(XmpNamespacesOfTagsTest, BindingsAnywhereInThePacket) {
  const auto tags = ScanXmpTags(kPacket);
  ASSERT_TRUE(tags.has_value());
  const auto bound = XmpNamespaces(*tags);
  ASSERT_TRUE(bound.has_value());
  EXPECT_EQ(bound->at("tiff"), "http://ns.adobe.com/tiff/1.0/");
  EXPECT_EQ(bound->at("x"), "adobe:ns:meta/");
  EXPECT_EQ(bound->size(), 3u);
  // One prefix bound to two namespaces: no name can be read safely.
  const std::string twice =
      "<a xmlns:p=\"urn:one\"><b xmlns:p=\"urn:two\"/></a>";
  const auto twice_tags = ScanXmpTags(twice);
  ASSERT_TRUE(twice_tags.has_value());
  EXPECT_FALSE(XmpNamespaces(*twice_tags).has_value());
}

struct RefusedCase {
  const char* name;
  std::string text;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class ScanXmpTagsRefusesTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ScanXmpTagsRefusesTest, NotPlainXmlIsNotScanned) {
  EXPECT_FALSE(ScanXmpTags(GetParam().text).has_value()) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ScanXmpTagsRefusesTest,
    ::testing::Values(RefusedCase{"Comment", "<a><!-- <b> --></a>"},
                      RefusedCase{"Cdata", "<a><![CDATA[<b>]]></a>"},
                      RefusedCase{"DocumentType", "<!DOCTYPE a><a/>"},
                      RefusedCase{"NotNested", "<a><b></a></b>"},
                      RefusedCase{"Unclosed", "<a><b/>"},
                      RefusedCase{"TagCutShort", "<a attr=\"x\""}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shrinkwell
