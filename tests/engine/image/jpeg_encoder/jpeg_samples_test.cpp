// The samples the encoder transforms, prepared as libjpeg prepares them: its block counts,
// whole MCUs with the last column and row replicated, 4:2:0 chroma as 2×2 means.
#include "image/jpeg_encoder/jpeg_samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fixture_images.h"
#include "image/jpeg_encoder/jpeg_ycbcr_rows.h"

namespace shrinkwell {
namespace {

struct BlocksCase {
  const char* name;
  int width, height;
  ChromaSampling sampling;
  int component;
  ComponentBlocks blocks;
};

void PrintTo(const BlocksCase& c, std::ostream* os) { *os << c.name; }

class BlocksOfTest : public ::testing::TestWithParam<BlocksCase> {};

TEST_P(BlocksOfTest, AsLibjpegCountsThem) {
  const BlocksCase& c = GetParam();
  const ComponentBlocks b = BlocksOf(c.width, c.height, c.sampling, c.component);
  EXPECT_EQ(b.wide, c.blocks.wide);
  EXPECT_EQ(b.high, c.blocks.high);
  EXPECT_EQ(b.per_mcu, c.blocks.per_mcu);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BlocksOfTest,
    ::testing::Values(BlocksCase{"Luma420Odd", 35, 39, ChromaSampling::k420, 0, {5, 5, 2}},
                      BlocksCase{"Chroma420Odd", 35, 39, ChromaSampling::k420, 1, {3, 3, 1}},
                      BlocksCase{"Chroma420Whole", 32, 16, ChromaSampling::k420, 2, {2, 1, 1}},
                      BlocksCase{"Luma444", 41, 35, ChromaSampling::k444, 0, {6, 5, 1}},
                      BlocksCase{"Chroma444", 41, 35, ChromaSampling::k444, 2, {6, 5, 1}},
                      BlocksCase{"OnePixel420", 1, 1, ChromaSampling::k420, 1, {1, 1, 1}}),
    [](const ::testing::TestParamInfo<BlocksCase>& info) { return info.param.name; });

TEST(McuRowSamplesTest, LumaRowsAreTheImagesWithItsEdgeReplicated) {
  const Image image = testing::MakePattern(21, 19);
  McuRowSamples samples(image, ChromaSampling::k444);
  ASSERT_EQ(samples.mcu_rows(), 3);  // 19 rows: three MCU rows of 8
  const int stride = samples.Stride(0);
  ASSERT_GE(stride, 24);
  std::vector<float> y(stride), cb(stride), cr(stride);
  for (int row = 0; row < samples.mcu_rows(); ++row) {
    samples.Load(row);
    EXPECT_TRUE(samples.InRow(1));
    for (int i = 0; i < 8; ++i) {
      ConvertRowToYcbcr(image, std::min(row * 8 + i, 18), stride, y.data(), cb.data(), cr.data());
      for (int bx = 0; bx < 3; ++bx) {
        for (int x = 0; x < 8; ++x) {
          EXPECT_EQ(samples.Block(0, bx, 0)[i * stride + x], y[bx * 8 + x]);
          EXPECT_EQ(samples.Block(2, bx, 0)[i * samples.Stride(2) + x], cr[bx * 8 + x]);
        }
      }
    }
  }
}

TEST(McuRowSamplesTest, ChromaOf420IsTheMeanOfEachTwoByTwo) {
  const Image image = testing::MakePattern(18, 14);
  McuRowSamples samples(image, ChromaSampling::k420);
  ASSERT_EQ(samples.mcu_rows(), 1);
  EXPECT_FALSE(samples.InRow(1));
  samples.Load(0);
  const int stride = 32;  // whole MCUs of 16
  std::vector<float> cb[2] = {std::vector<float>(stride), std::vector<float>(stride)};
  std::vector<float> y(stride), cr(stride);
  for (int cy = 0; cy < 7; ++cy) {
    for (int i = 0; i < 2; ++i) {
      ConvertRowToYcbcr(image, 2 * cy + i, stride, y.data(), cb[i].data(), cr.data());
    }
    const float* row = samples.Block(1, 0, 0) + cy * samples.Stride(1);
    for (int cx = 0; cx < 9; ++cx) {
      const float mean =
          (cb[0][2 * cx] + cb[0][2 * cx + 1] + cb[1][2 * cx] + cb[1][2 * cx + 1]) / 4;
      EXPECT_NEAR(row[cx], mean, 1e-3) << cx << "," << cy;
    }
  }
}

}  // namespace
}  // namespace shrinkwell
