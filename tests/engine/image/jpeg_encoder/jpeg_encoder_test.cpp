// The JPEG encoder: sizes and look on generated photographs, the coefficient path through
// libjpeg, flat areas and hard edges, efforts and quality edges, repeatability, and the
// default qualities of the other lossy formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>  // after <cstdio>: it uses FILE and size_t

#include "fixture_images.h"
#include "image/codec/image_encoder.h"
#include "image/jpeg_encoder/jpeg_coefficients.h"
#include "image/jpeg_encoder/jpeg_encoder.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes EncodeJpegOrFail(const Image& image, EncodeSettings settings = {}) {
  Bytes bytes;
  std::string error;
  EXPECT_TRUE(EncodeImage(image, ImageFormat::kJpeg, bytes, error, settings)) << error;
  return bytes;
}

Image DecodeOrFail(const Bytes& bytes) {
  std::string error;
  Image decoded = testing::DecodeBytes(bytes, error);
  EXPECT_GT(decoded.width, 0) << error;
  return decoded;
}

struct SizeCase {
  const char* name;
  int width;
  int height;
  bool max_effort;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class JpegEncoderSizes : public ::testing::TestWithParam<SizeCase> {};

// Sizes with every remainder an MCU can leave, both efforts. The decoded photo is no
// further from the source (mean distance) than libjpeg-turbo's own quality-75 encoding, the
// engine's encoder before this one, plus a tenth: a misplaced block, a swapped plane or a
// wrong colour matrix lands far beyond that.
TEST_P(JpegEncoderSizes, DecodesToTheSizeAndLookOfTheSource) {
  const SizeCase& c = GetParam();
  const Image scene = testing::MakeScene(c.width, c.height);
  const Image decoded = DecodeOrFail(EncodeJpegOrFail(scene, {0, c.max_effort}));
  ASSERT_EQ(decoded.width, c.width);
  ASSERT_EQ(decoded.height, c.height);
  const Image before = DecodeOrFail(testing::JpegBytes(scene, testing::JpegKind::kBaseline, 75));
  EXPECT_LE(testing::MeanDifference(decoded, scene),
            1.1 * testing::MeanDifference(before, scene) + 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, JpegEncoderSizes,
    ::testing::Values(SizeCase{"OnePixel", 1, 1, false}, SizeCase{"SevenByFive", 7, 5, true},
                      SizeCase{"OneMcu", 16, 16, false}, SizeCase{"OddRemainders", 35, 39, true},
                      SizeCase{"Wide", 203, 41, false}, SizeCase{"Tall", 41, 203, true},
                      SizeCase{"Photo", 321, 243, false}, SizeCase{"PhotoMax", 321, 243, true}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shrinkwell

namespace shrinkwell {
namespace {

// The quantised blocks of each component, as libjpeg reads them back from a file.
using Blocks = std::vector<std::vector<std::int16_t>>;  // [component][block * 64 + k]

Blocks ReadBackCoefficients(const Bytes& bytes) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);  // a test: libjpeg's default exit() on error
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo);
  Blocks blocks(static_cast<std::size_t>(cinfo.num_components));
  for (int c = 0; c < cinfo.num_components; ++c) {
    const jpeg_component_info& comp = cinfo.comp_info[c];
    for (JDIMENSION by = 0; by < comp.height_in_blocks; ++by) {
      JBLOCKARRAY row = (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                         arrays[c], by, 1, FALSE);
      for (JDIMENSION bx = 0; bx < comp.width_in_blocks; ++bx)
        blocks[c].insert(blocks[c].end(), row[0][bx], row[0][bx] + 64);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return blocks;
}

Blocks QuantiseDirectly(const Image& image, const JpegPlan& plan) {
  CoefficientImage levels(image.width, image.height, plan.sampling);
  QuantiseImage(image, plan, levels);
  Blocks blocks(kComponents);
  for (int c = 0; c < kComponents; ++c) {
    const ComponentBlocks& b = levels.Blocks(c);
    for (int by = 0; by < b.high; ++by)
      blocks[c].insert(blocks[c].end(), levels.Block(c, 0, by), levels.Block(c, b.wide, by));
  }
  return blocks;
}

// What our quantiser chose is exactly what the file holds, block for block, whatever the
// size, the chroma sampling or the scans; where libjpeg's own pipeline quantises instead
// (the default plan), its levels are ours but for one step in a few coefficients (its DCT
// is an integer approximation, its chroma means round differently).
TEST(JpegCoefficients, ReachTheFileUnchanged) {
  for (const bool max_effort : {false, true}) {
    for (const auto& [w, h] : {std::pair{35, 39}, std::pair{64, 48}, std::pair{17, 130}}) {
      const Image scene = testing::MakeScene(w, h, 3);
      const JpegPlan plan = PlanJpeg(kJpegQuality, max_effort);
      Bytes bytes;
      std::string error;
      ASSERT_TRUE(EncodeJpeg(scene, plan, bytes, error)) << error;
      const Blocks file = ReadBackCoefficients(bytes);
      const Blocks ours = QuantiseDirectly(scene, plan);
      const std::string name = std::to_string(w) + "x" + std::to_string(h);
      if (max_effort) {
        EXPECT_EQ(file, ours) << name;
        continue;
      }
      ASSERT_EQ(file.size(), ours.size());
      std::size_t levels = 0, differing = 0;
      for (std::size_t c = 0; c < ours.size(); ++c) {
        ASSERT_EQ(file[c].size(), ours[c].size()) << name << " component " << c;
        for (std::size_t i = 0; i < ours[c].size(); ++i) {
          ASSERT_LE(std::abs(file[c][i] - ours[c][i]), 1) << name << " component " << c;
          differing += file[c][i] != ours[c][i];
        }
        levels += ours[c].size();
      }
      EXPECT_LE(differing * 50, levels) << name;  // at most 2 %
    }
  }
}

// Our rounding runs inside libjpeg's pipeline on whole coefficients it computed with steps
// of 1. With zones that round plainly it must give libjpeg's own levels but for a few that
// lay within a hair of a boundary, one step off: rounding every whole coefficient exactly
// halfway away from zero moved 0.5 % of a photo's levels, nearly all up.
TEST(JpegCoefficients, OurRoundingInsideLibjpegMatchesItsOwn) {
  const Image scene = testing::MakeScene(321, 243, 3);
  JpegPlan own = PlanJpeg(kJpegQuality, false);
  own.dead_zones = {};
  JpegPlan ours = own;
  ours.dead_zones.quiet = 0.5001f;  // not plain, so ours runs; rounds as plain does
  Bytes own_bytes, our_bytes;
  std::string error;
  ASSERT_TRUE(EncodeJpeg(scene, own, own_bytes, error)) << error;
  ASSERT_TRUE(EncodeJpeg(scene, ours, our_bytes, error)) << error;
  const Blocks theirs = ReadBackCoefficients(own_bytes), mine = ReadBackCoefficients(our_bytes);
  ASSERT_EQ(theirs.size(), mine.size());
  std::size_t levels = 0, up = 0, down = 0;
  for (std::size_t c = 0; c < mine.size(); ++c) {
    ASSERT_EQ(theirs[c].size(), mine[c].size());
    for (std::size_t i = 0; i < mine[c].size(); ++i) {
      ASSERT_LE(std::abs(theirs[c][i] - mine[c][i]), 1) << "component " << c;
      up += std::abs(mine[c][i]) > std::abs(theirs[c][i]);
      down += std::abs(mine[c][i]) < std::abs(theirs[c][i]);
    }
    levels += mine[c].size();
  }
  EXPECT_LE((up + down) * 1000, levels) << up << " up, " << down << " down";  // at most 0.1 %
}

// A flat image is all DC: every pixel decodes within 2 levels of its colour, extremes
// included, at every size.
TEST(JpegCoefficients, KeepAFlatImage) {
  const std::uint8_t colours[][3] = {
      {0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {12, 200, 97}, {128, 128, 128}};
  for (const auto& rgb : colours) {
    for (const bool max_effort : {false, true}) {
      const Image flat = testing::MakeConstant(37, 21, rgb[0], rgb[1], rgb[2]);
      const Image decoded = DecodeOrFail(EncodeJpegOrFail(flat, {0, max_effort}));
      EXPECT_LE(testing::MaxDifference(decoded, flat), 2)
          << int{rgb[0]} << "," << int{rgb[1]} << "," << int{rgb[2]};
    }
  }
}

// A black-to-white edge, on a block boundary and inside a block: two pixels away from it
// each side keeps its side (within a quarter of the range), and four away is within 8
// levels of the source.
TEST(JpegCoefficients, KeepAHighContrastEdge) {
  for (const int edge : {16, 21}) {
    for (const bool max_effort : {false, true}) {
      Image image = testing::MakeConstant(48, 40, 0, 0, 0);
      for (int y = 0; y < image.height; ++y)
        for (int x = edge; x < image.width; ++x)
          for (int c = 0; c < 3; ++c) image.Row(y)[4 * x + c] = 255;
      const Image decoded = DecodeOrFail(EncodeJpegOrFail(image, {0, max_effort}));
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          const int distance = std::abs(x - edge + (x >= edge ? 0 : 1));
          const int source = image.Row(y)[4 * x];
          const int got = decoded.Row(y)[4 * x + 1];
          if (distance >= 2) ASSERT_LE(std::abs(got - source), 64) << x << "," << y;
          if (distance >= 4) ASSERT_LE(std::abs(got - source), 8) << x << "," << y;
        }
      }
    }
  }
}

struct QualityCase {
  const char* name;
  int quality;
  bool max_effort;
};

void PrintTo(const QualityCase& c, std::ostream* out) { *out << c.name; }

class JpegEncoderQualities : public ::testing::TestWithParam<QualityCase> {};

// Every quality at both efforts decodes to the size, no further from the source than
// libjpeg-turbo's own encoding at that quality plus a tenth; quality 1 is far smaller than
// quality 100.
TEST_P(JpegEncoderQualities, DecodeAndOrderBySize) {
  const QualityCase& c = GetParam();
  const Image scene = testing::MakeScene(96, 72, 5);
  const Bytes bytes = EncodeJpegOrFail(scene, {c.quality, c.max_effort});
  const Image decoded = DecodeOrFail(bytes);
  ASSERT_EQ(decoded.width, 96);
  ASSERT_EQ(decoded.height, 72);
  const Image before = DecodeOrFail(testing::JpegBytes(scene, testing::JpegKind::kBaseline,
                                                       c.quality > 0 ? c.quality : kJpegQuality));
  EXPECT_LE(testing::MeanDifference(decoded, scene),
            1.1 * testing::MeanDifference(before, scene) + 0.1);
  const Bytes finest = EncodeJpegOrFail(scene, {100, c.max_effort});
  if (c.quality == 1) EXPECT_LT(bytes.size() * 4, finest.size());
}

// Max effort writes no more bytes than the default at the same quality.
TEST_P(JpegEncoderQualities, MaxEffortIsNoLarger) {
  const QualityCase& c = GetParam();
  const Image scene = testing::MakeScene(160, 120, 7);
  EXPECT_LE(EncodeJpegOrFail(scene, {c.quality, true}).size(),
            EncodeJpegOrFail(scene, {c.quality, false}).size());
}

// The same image and settings give the same bytes, every time.
TEST_P(JpegEncoderQualities, IsDeterministic) {
  const QualityCase& c = GetParam();
  const Image scene = testing::MakeScene(75, 61, 9);
  EXPECT_EQ(EncodeJpegOrFail(scene, {c.quality, c.max_effort}),
            EncodeJpegOrFail(scene, {c.quality, c.max_effort}));
}

INSTANTIATE_TEST_SUITE_P(
    Qualities, JpegEncoderQualities,
    ::testing::Values(QualityCase{"Q1", 1, false}, QualityCase{"Q1Max", 1, true},
                      QualityCase{"Default", 0, false}, QualityCase{"DefaultMax", 0, true},
                      QualityCase{"Q100", 100, false}, QualityCase{"Q100Max", 100, true}),
    [](const ::testing::TestParamInfo<QualityCase>& info) { return info.param.name; });

// Quality 0 is the format's default: kJpegQuality for JPEG whatever the output; for WebP
// and AVIF the chosen-format defaults only when the format was chosen, the encoder's own
// default otherwise.
TEST(ImageEncoder, QualityZeroMeansTheFormatsDefault) {
  const Image scene = testing::MakeScene(64, 48, 11);
  auto encode = [&](ImageFormat format, EncodeSettings settings) {
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(EncodeImage(scene, format, bytes, error, settings)) << error;
    return bytes;
  };
  EXPECT_EQ(encode(ImageFormat::kJpeg, {.chosen_format = true}),
            encode(ImageFormat::kJpeg, {.quality = kJpegQuality}));
  EXPECT_EQ(encode(ImageFormat::kWebp, {.chosen_format = true}),
            encode(ImageFormat::kWebp, {.quality = kWebpDefaultQuality}));
  if (EncoderForPath("a.avif") == ImageFormat::kAvif) {
    EXPECT_EQ(encode(ImageFormat::kAvif, {.chosen_format = true}),
              encode(ImageFormat::kAvif, {.quality = kAvifDefaultQuality}));
  }
}

}  // namespace
}  // namespace shrinkwell
