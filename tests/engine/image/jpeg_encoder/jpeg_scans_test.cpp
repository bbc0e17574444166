// The progressive scripts the encoder may write: each must be one a decoder accepts and
// that leaves every coefficient of every component sent to full precision, DC before AC.
#include "image/jpeg_encoder/jpeg_scans.h"

#include <gtest/gtest.h>

#include <array>

#include "image/jpeg_encoder/jpeg_samples.h"

namespace shrinkwell {
namespace {

struct LayoutCase {
  const char* name;
  ScanLayout layout;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class ScanScriptTest : public ::testing::TestWithParam<LayoutCase> {};

// The rules of a progressive script (ITU T.81, G.1.1.1): a DC scan carries no AC band, an AC
// scan one component; a coefficient's first scan gives its bits down to Al, each refinement
// one bit more (Ah = the Al before); an AC band comes after its component's DC.
TEST_P(ScanScriptTest, SendsEveryCoefficientWholeInAnOrderDecodersAccept) {
  const auto script = ScanScript(GetParam().layout);
  ASSERT_FALSE(script.empty());
  // The bit each coefficient of each component was sent down to; -1: not yet sent.
  std::array<std::array<int, 64>, kComponents> sent;
  for (auto& c : sent) c.fill(-1);
  for (const ScanSpec& scan : script) {
    ASSERT_GE(scan.count, 1);
    ASSERT_LE(scan.count, kComponents);
    ASSERT_LE(scan.Ss, scan.Se);
    ASSERT_LE(scan.Se, 63);
    if (scan.Ss == 0) {
      EXPECT_EQ(scan.Se, 0) << "a DC scan carries no AC";
    } else {
      EXPECT_EQ(scan.count, 1) << "an AC scan carries one component";
    }
    for (int i = 0; i < scan.count; ++i) {
      const int c = scan.components[i];
      ASSERT_GE(c, 0);
      ASSERT_LT(c, kComponents);
      if (i > 0) EXPECT_LT(scan.components[i - 1], c) << "components in frame order";
      if (scan.Ss > 0) EXPECT_GE(sent[c][0], 0) << "AC before its component's DC";
      for (int k = scan.Ss; k <= scan.Se; ++k) {
        if (scan.Ah == 0) {
          EXPECT_EQ(sent[c][k], -1) << "sent twice: component " << c << " coefficient " << k;
        } else {
          EXPECT_EQ(sent[c][k], scan.Ah) << "refines a bit not sent";
          EXPECT_EQ(scan.Al, scan.Ah - 1);
        }
        sent[c][k] = scan.Al;
      }
    }
  }
  for (int c = 0; c < kComponents; ++c) {
    for (int k = 0; k < 64; ++k) EXPECT_EQ(sent[c][k], 0) << "component " << c << " coefficient " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ScanScriptTest,
    ::testing::Values(LayoutCase{"FiveBands", ScanLayout::kFiveBands},
                      LayoutCase{"FourBands", ScanLayout::kFourBands},
                      LayoutCase{"BandsRefined", ScanLayout::kBandsRefined},
                      LayoutCase{"TwoBandsRefined", ScanLayout::kTwoBandsRefined}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(ScanScriptTest, SequentialHasNoScript) { EXPECT_TRUE(ScanScript(ScanLayout::kSequential).empty()); }

}  // namespace
}  // namespace shrinkwell
