// JFIF's RGB to YCbCr for the encoder: level-shifted samples, the last pixel repeated out to
// the stride, the last row for rows below the image, and planes left out when not given.
#include "image/jpeg_encoder/jpeg_ycbcr_rows.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixture_images.h"

namespace shrinkwell {
namespace {

struct Ycc {
  float y, cb, cr;
};

// JFIF: Y = 0.299 R + 0.587 G + 0.114 B; Cb, Cr centred on 128; all level-shifted.
Ycc Jfif(int r, int g, int b) {
  return {0.299f * r + 0.587f * g + 0.114f * b - 128.0f,
          -0.168736f * r - 0.331264f * g + 0.5f * b,
          0.5f * r - 0.418688f * g - 0.081312f * b};
}

TEST(ConvertRowToYcbcrTest, JfifMatrixLevelShifted) {
  Image image(3, 1);
  const int colours[3][3] = {{255, 255, 255}, {0, 0, 0}, {200, 40, 90}};
  for (int x = 0; x < 3; ++x) {
    for (int c = 0; c < 3; ++c) image.Row(0)[x * 4 + c] = static_cast<std::uint8_t>(colours[x][c]);
  }
  std::vector<float> y(3), cb(3), cr(3);
  ConvertRowToYcbcr(image, 0, 3, y.data(), cb.data(), cr.data());
  for (int x = 0; x < 3; ++x) {
    const Ycc e = Jfif(colours[x][0], colours[x][1], colours[x][2]);
    EXPECT_NEAR(y[x], e.y, 0.01) << x;
    EXPECT_NEAR(cb[x], e.cb, 0.01) << x;
    EXPECT_NEAR(cr[x], e.cr, 0.01) << x;
  }
  EXPECT_NEAR(y[0], 127.0f, 0.01);  // white
  EXPECT_NEAR(cb[1], 0.0f, 0.01);   // grey has no chroma
}

TEST(ConvertRowToYcbcrTest, RepeatsTheLastPixelAndTheLastRow) {
  const Image image = testing::MakePattern(5, 3);
  constexpr int kStride = 8;
  std::vector<float> last(kStride), below(kStride, -999.0f), cb(kStride), cr(kStride);
  ConvertRowToYcbcr(image, 2, kStride, last.data(), cb.data(), cr.data());
  for (int x = 5; x < kStride; ++x) {
    EXPECT_EQ(last[x], last[4]) << x;
    EXPECT_EQ(cb[x], cb[4]) << x;
    EXPECT_EQ(cr[x], cr[4]) << x;
  }
  // A row below the image is its last row; and a plane not given is left out.
  ConvertRowToYcbcr(image, 7, kStride, below.data(), nullptr, nullptr);
  EXPECT_EQ(below, last);
}

}  // namespace
}  // namespace shrinkwell
