// The process's XMP namespaces, fixed at start-up: a packet is judged by the namespaces it
// declares whatever prefix it gives them, and what decoding one registered is taken back.
#include "image/metadata/xmp_namespaces.h"

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>
#include <string>

#include "image/metadata/exiv2_library.h"

namespace shrinkwell {
namespace {

std::string Packet(const std::string& declarations) {
  return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description " +
         declarations + "/></rdf:RDF></x:xmpmeta>";
}

struct KnownCase {
  const char* name;
  std::string packet;
  bool known;
};

void PrintTo(const KnownCase& c, std::ostream* os) { *os << c.name; }

class DeclaresOnlyKnownNamespacesTest : public ::testing::TestWithParam<KnownCase> {};

TEST_P(DeclaresOnlyKnownNamespacesTest, JudgesTheNamespacesNotThePrefixes) {
  EnsureExiv2Started();
  EXPECT_EQ(DeclaresOnlyKnownNamespaces(GetParam().packet), GetParam().known);
}

INSTANTIATE_TEST_SUITE_P(
    Packets, DeclaresOnlyKnownNamespacesTest,
    ::testing::Values(
        KnownCase{"NoneDeclared", "<a/>", true},
        KnownCase{"Known", Packet("xmlns:dc=\"http://purl.org/dc/elements/1.1/\""), true},
        KnownCase{"KnownUnderAnotherPrefix", Packet("xmlns:zz=\"http://purl.org/dc/elements/1.1/\""),
                  true},
        // A phone maker's namespace exiv2 0.27 does not know but the process registers.
        KnownCase{"AddedAtStartUp", Packet("xmlns:GCamera=\"http://ns.google.com/photos/1.0/camera/\""),
                  true},
        KnownCase{"Unknown", Packet("xmlns:my=\"urn:example:not-registered:1\""), false},
        KnownCase{"OneUnknownAmongKnown",
                  Packet("xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                         "xmlns:my=\"urn:example:not-registered:2\""),
                  false}),
    [](const ::testing::TestParamInfo<KnownCase>& info) { return info.param.name; });

// A packet that binds a known prefix to a namespace of its own: once it is forgotten, the
// prefix names its start-up namespace again, so that the next photo's XMP is written as
// before. Every packet declares the toolkit's own prefixes (x, rdf) too.
TEST(ForgetNamespacesOfTest, KnownPrefixesAreBoundAsAtStartUp) {
  EnsureExiv2Started();
  const std::string packet =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
      "xmlns:dc=\"urn:example:not-dc:1\" xmlns:GCamera=\"urn:example:not-gcamera:1\" "
      "dc:format=\"x\" GCamera:MotionPhoto=\"1\"/></rdf:RDF></x:xmpmeta>";
  EXPECT_FALSE(DeclaresOnlyKnownNamespaces(packet));
  std::string dc, gcamera, error;
  ASSERT_TRUE(CatchExiv2("test", error, [&] {
    Exiv2::XmpData xmp;
    Exiv2::XmpParser::decode(xmp, packet);
    ForgetNamespacesOf(packet);
    dc = Exiv2::XmpProperties::ns("dc");
    gcamera = Exiv2::XmpProperties::ns("GCamera");
  })) << error;
  EXPECT_EQ(dc, "http://purl.org/dc/elements/1.1/");
  EXPECT_EQ(gcamera, "http://ns.google.com/photos/1.0/camera/");
}

}  // namespace
}  // namespace shrinkwell
