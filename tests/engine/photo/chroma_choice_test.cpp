// Whether a JPEG output keeps its chroma whole: as asked, or with --chroma=keep as the
// photo's own frame header samples its components; every format but JPEG holds it whole.
#include "photo/chroma_choice.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "fixture_images.h"
#include "image/jpeg/jpeg_markers.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The photo with its frame header's sampling bytes replaced, one per component.
Bytes WithSampling(Bytes jpeg, const std::vector<std::uint8_t>& factors) {
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg_marker::IsStartOfFrame(jpeg[i + 1])) {
      for (std::size_t c = 0; c < factors.size(); ++c) jpeg[i + 11 + 3 * c] = factors[c];
      return jpeg;
    }
  }
  return {};
}

struct ChromaCase {
  const char* name;
  std::vector<std::uint8_t> factors;  // Y, Cb, Cr as H << 4 | V
  bool whole;
};

void PrintTo(const ChromaCase& c, std::ostream* os) { *os << c.name; }

class WholeChromaTest : public ::testing::TestWithParam<ChromaCase> {};

TEST_P(WholeChromaTest, KeepFollowsThePhotosSampling) {
  const Bytes photo = WithSampling(testing::JpegBytes(testing::MakePattern(32, 32)),
                                   GetParam().factors);
  ASSERT_FALSE(photo.empty());
  EXPECT_EQ(WholeChroma(ChromaChoice::kKeep, photo), GetParam().whole);
  // Asked for, the photo plays no part.
  EXPECT_TRUE(WholeChroma(ChromaChoice::k444, photo));
  EXPECT_FALSE(WholeChroma(ChromaChoice::k420, photo));
}

INSTANTIATE_TEST_SUITE_P(
    Samplings, WholeChromaTest,
    ::testing::Values(ChromaCase{"Whole444", {0x11, 0x11, 0x11}, true},
                      ChromaCase{"Halved420", {0x22, 0x11, 0x11}, false},
                      ChromaCase{"Halved422", {0x21, 0x11, 0x11}, false},
                      ChromaCase{"Halved440", {0x12, 0x11, 0x11}, false},
                      ChromaCase{"Quartered411", {0x41, 0x11, 0x11}, false},
                      // All alike at a larger factor is whole chroma too.
                      ChromaCase{"AllAlikeAt2x2", {0x22, 0x22, 0x22}, true}),
    [](const ::testing::TestParamInfo<ChromaCase>& info) { return info.param.name; });

TEST(WholeChromaTest, GreyAndOtherFormatsHoldWholeChroma) {
  EXPECT_TRUE(WholeChroma(ChromaChoice::kKeep,
                          testing::JpegBytes(testing::MakePattern(16, 16), testing::JpegKind::kGray)));
  EXPECT_TRUE(WholeChroma(ChromaChoice::kKeep,
                          testing::PngBytes(testing::MakePattern(16, 16), {PNG_COLOR_TYPE_RGB, 8})));
}

}  // namespace
}  // namespace shrinkwell
