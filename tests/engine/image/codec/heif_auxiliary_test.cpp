// The pictures beside a HEIF file's primary image that a HEIF output cannot carry: none for
// a plain file or a file libheif does not read; gain maps told apart from other kinds.
#include "image/codec/heif_auxiliary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/heif_encoder.h"

namespace shrinkwell {
namespace {

TEST(HeifAuxiliaryTest, NoneInAPlainFileOrOneLibheifDoesNotRead) {
  EXPECT_TRUE(ReadHeifAuxiliary(testing::JpegBytes(testing::MakePattern(8, 8))).Empty());
  EXPECT_TRUE(ReadHeifAuxiliary({}).Empty());
  if (!HeifEncoderAvailable(ImageFormat::kHeif)) GTEST_SKIP() << "no encoder";
  std::vector<std::uint8_t> plain;
  std::string error;
  ASSERT_TRUE(EncodeHeif(testing::MakePattern(32, 32), ImageFormat::kHeif, 50, plain, error));
  EXPECT_TRUE(ReadHeifAuxiliary(plain).Empty());
}

struct KindsCase {
  const char* name;
  HeifAuxiliary auxiliary;
  bool empty;
  bool only_gain_maps;
};

void PrintTo(const KindsCase& c, std::ostream* os) { *os << c.name; }

class HeifAuxiliaryKindsTest : public ::testing::TestWithParam<KindsCase> {};

TEST_P(HeifAuxiliaryKindsTest, TellsGainMapsApart) {
  EXPECT_EQ(GetParam().auxiliary.Empty(), GetParam().empty);
  EXPECT_EQ(GetParam().auxiliary.OnlyGainMaps(), GetParam().only_gain_maps);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HeifAuxiliaryKindsTest,
    ::testing::Values(
        KindsCase{"Nothing", {}, true, false},
        KindsCase{"AppleGainMap", {0, {"urn:com:apple:photo:2020:aux:hdrgainmap"}}, false, true},
        KindsCase{"IsoGainMap", {0, {"urn:iso:std:iso:ts:21496:-1:gainmap"}}, false, true},
        KindsCase{"GainMapAndDepth", {1, {"urn:com:apple:photo:2020:aux:hdrgainmap"}}, false,
                  false},
        KindsCase{"DepthOnly", {1, {}}, false, false},
        KindsCase{"Matte", {0, {"urn:com:apple:photo:2019:aux:semanticskinmatte"}}, false, false},
        KindsCase{"GainMapAndMatte",
                  {0,
                   {"urn:com:apple:photo:2020:aux:hdrgainmap",
                    "urn:com:apple:photo:2019:aux:semanticskinmatte"}},
                  false, false}),
    [](const ::testing::TestParamInfo<KindsCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shrinkwell
