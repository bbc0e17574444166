// The BMP encoder: 24-bit rows bottom-up behind the common 40-byte header, each row padded
// to four bytes, read back exactly.
#include "image/codec/bmp_encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_formats.h"
#include "fixture_images.h"
#include "image/codec/bmp_decoder.h"

namespace shrinkwell {
namespace {

TEST(BmpEncoderTest, RowsBottomUpPaddedBehindTheCommonHeader) {
  for (const int width : {1, 2, 3, 4, 35}) {
    const Image p = testing::MakePattern(width, 5);
    std::vector<std::uint8_t> out;
    std::string error;
    ASSERT_TRUE(EncodeBmp(p, out, error)) << error;
    const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    ASSERT_EQ(out.size(), 54 + row * 5) << width;
    EXPECT_EQ(out[0], 'B');
    EXPECT_EQ(out[1], 'M');
    EXPECT_EQ(testing::Get32(out, 2), out.size());
    EXPECT_EQ(testing::Get32(out, 10), 54u);  // pixels right after the headers
    EXPECT_EQ(testing::Get32(out, 14), 40u);
    EXPECT_EQ(static_cast<int>(testing::Get32(out, 22)), 5);  // positive: bottom-up
    EXPECT_EQ(testing::Get16(out, 28), 24u);
    EXPECT_EQ(testing::Get32(out, 30), 0u);  // uncompressed
    // The first stored row is the image's last, in B G R order.
    EXPECT_EQ(out[54], p.Row(4)[2]);
    EXPECT_EQ(out[55], p.Row(4)[1]);
    EXPECT_EQ(out[56], p.Row(4)[0]);
    auto decoder = OpenBmpDecoder(out, error);
    EXPECT_EQ(testing::MaxDifference(testing::ReadAllRows(decoder.get(), error), p), 0) << error;
  }
}

}  // namespace
}  // namespace shrinkwell
