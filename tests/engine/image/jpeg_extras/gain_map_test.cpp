// An Ultra HDR gain map made to fit its shrunk photo: reduced by the photo's scale, turned
// upright as the photo is, still a JPEG of as many components, with its own header
// segments; a reason when it cannot be read.
#include "image/jpeg_extras/gain_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "fixture_phone_photos.h"
#include "image/jpeg/jpeg_markers.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The component count of the first frame header.
int Components(const Bytes& jpeg) {
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg_marker::IsStartOfFrame(jpeg[i + 1])) return jpeg[i + 9];
  }
  return 0;
}

bool Holds(const Bytes& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

struct FitCase {
  const char* name;
  double scale;
  Orientation orientation;
  int width, height;  // of the fitted gain map
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class ReduceGainMapTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(ReduceGainMapTest, ReducedAndTurnedLikeThePhoto) {
  const FitCase& c = GetParam();
  const testing::GainMap map = testing::MakeGainMap(800, 600);  // a quarter: 200 × 150
  GainMapFit fit;
  fit.scale = c.scale;
  fit.orientation = c.orientation;
  Bytes out;
  std::string error;
  ASSERT_TRUE(ReduceGainMap(map.jpeg, fit, out, error)) << error;
  const Image decoded = testing::DecodeBytes(out, error);
  EXPECT_EQ(decoded.width, c.width) << error;
  EXPECT_EQ(decoded.height, c.height);
  EXPECT_EQ(Components(out), Components(map.jpeg));
  if (Holds(map.jpeg, "hdrgm")) EXPECT_TRUE(Holds(out, "hdrgm"));  // its own XMP carried
}

INSTANTIATE_TEST_SUITE_P(
    Fits, ReduceGainMapTest,
    ::testing::Values(FitCase{"Half", 0.5, Orientation::kNormal, 100, 75},
                      // Truncated, as a photo's sides at a scale are.
                      FitCase{"Quarter", 0.25, Orientation::kNormal, 50, 37},
                      FitCase{"HalfTurned", 0.5, Orientation::kRotate90, 75, 100},
                      FitCase{"WholeMirrored", 1.0, Orientation::kMirrorHorizontal, 200, 150}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST(ReduceGainMapTest, AnUnreadableGainMapFailsWithAReason) {
  const Bytes jpeg = testing::MakeGainMap(800, 600).jpeg;
  for (const Bytes& bad : {Bytes{1, 2, 3, 4}, Bytes(jpeg.begin(), jpeg.begin() + 40)}) {
    Bytes out;
    std::string error;
    EXPECT_FALSE(ReduceGainMap(bad, GainMapFit{0.5}, out, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace shrinkwell
