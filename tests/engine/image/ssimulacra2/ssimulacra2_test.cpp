// The SSIMULACRA2 scorer's properties: identical images score 100 at any size, a distortion
// scores less the stronger it is, the prepared original scores as a single comparison does,
// and the blur under it is the Gaussian of σ 1.5. The score's agreement with libjxl's tool
// and its anchors on real photographs are measured by bench/target_quality.py.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/image_encoder.h"
#include "image/ssimulacra2/gaussian_blur.h"
#include "image/ssimulacra2/ssimulacra2.h"

namespace shrinkwell {
namespace {

Image JpegRoundTrip(const Image& image, int quality) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(EncodeImage(image, ImageFormat::kJpeg, bytes, error, {.quality = quality}))
      << error;
  return testing::DecodeBytes(bytes, error);
}

struct Sides {
  int width, height;
};

class IdenticalImagesTest : public ::testing::TestWithParam<Sides> {};

TEST_P(IdenticalImagesTest, Score100) {
  const Image scene = testing::MakeScene(GetParam().width, GetParam().height);
  EXPECT_EQ(Ssimulacra2(scene, scene), 100.0);
}

// Odd sides, sides that stop the scales early, and sides under the smallest scale.
INSTANTIATE_TEST_SUITE_P(Sides, IdenticalImagesTest,
                         ::testing::Values(Sides{35, 39}, Sides{41, 35}, Sides{256, 9},
                                           Sides{9, 300}, Sides{7, 7}, Sides{1, 1}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

TEST(Ssimulacra2Test, FallsAsJpegQualityFalls) {
  const Image scene = testing::MakeScene(301, 203);
  const Ssimulacra2Reference reference(scene);
  double last = 100.0;
  for (const int quality : {95, 85, 75, 60, 40, 20, 5}) {
    const double score = reference.Score(JpegRoundTrip(scene, quality));
    EXPECT_LT(score, last) << "quality " << quality;
    last = score;
  }
  EXPECT_LT(last, 50.0) << "quality 5 is far from medium quality";
}

TEST(Ssimulacra2Test, PreparedOriginalScoresAsOneComparison) {
  const Image scene = testing::MakeScene(130, 97, 3);
  const Ssimulacra2Reference reference(scene);
  for (const int quality : {30, 90}) {
    const Image decoded = JpegRoundTrip(scene, quality);
    EXPECT_EQ(reference.Score(decoded), Ssimulacra2(scene, decoded));
  }
}

TEST(Ssimulacra2Test, IsNotSymmetric) {
  // Blur takes detail away; sharpening the blurred image back is not the same loss.
  const Image scene = testing::MakeScene(160, 120, 5);
  const Image rough = JpegRoundTrip(scene, 10);
  EXPECT_NE(Ssimulacra2(scene, rough), Ssimulacra2(rough, scene));
}

TEST(Ssimulacra2Test, AnotherSizeMeetsNoTarget) {
  const Image scene = testing::MakeScene(64, 48);
  EXPECT_LT(Ssimulacra2(scene, testing::MakeScene(48, 64)), 0.0);
}

TEST(GaussianBlurTest, AnImpulseSpreadsAsTheGaussian) {
  FloatPlane impulse(41, 37), rows, out;
  impulse.Row(18)[20] = 1.0f;
  GaussianBlur(impulse, nullptr, rows, out);
  double sum = 0, mean_x = 0, variance_x = 0;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      sum += out.Row(y)[x];
      mean_x += out.Row(y)[x] * x;
      variance_x += out.Row(y)[x] * (x - 20.0) * (x - 20.0);
    }
  }
  EXPECT_NEAR(sum, 1.0, 1e-5);
  EXPECT_NEAR(mean_x, 20.0, 1e-4);
  EXPECT_NEAR(variance_x, 1.5 * 1.5, 0.01);
  EXPECT_NEAR(out.Row(18)[19], out.Row(18)[21], 1e-7);  // symmetric
  EXPECT_NEAR(out.Row(17)[20], out.Row(19)[20], 1e-7);
  EXPECT_GT(out.Row(18)[20 + 4], 1e-4f);
  EXPECT_NEAR(out.Row(18)[20 + 5], 0.0f, 1e-6f) << "the radius is 5 samples";
}

TEST(GaussianBlurTest, AProductIsBlurredAsTheProductPlane) {
  const Image scene = testing::MakeScene(37, 29);
  FloatPlane a(37, 29), b(37, 29), product(37, 29), rows, fused, plain;
  for (int y = 0; y < 29; ++y) {
    for (int x = 0; x < 37; ++x) {
      a.Row(y)[x] = scene.Row(y)[4 * x] / 255.0f;
      b.Row(y)[x] = scene.Row(y)[4 * x + 1] / 255.0f;
      product.Row(y)[x] = a.Row(y)[x] * b.Row(y)[x];
    }
  }
  GaussianBlur(a, &b, rows, fused);
  GaussianBlur(product, nullptr, rows, plain);
  EXPECT_EQ(fused.samples, plain.samples);
}

}  // namespace
}  // namespace shrinkwell
