// Our rounding inside libjpeg's own pipeline: libjpeg is started with steps of 1, and once
// UseOurRounding is in, the file carries our tables and its levels are ours. With plain
// zones the picture is libjpeg's own quantisation at those tables; wider zones give fewer
// levels and a smaller file.
#include "image/jpeg_encoder/libjpeg_rounding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/jpeg/libjpeg_error.h"

namespace shrinkwell {
namespace {

// The file's tables (natural order; luma, chroma): steps that grow towards the fine detail.
struct Tables {
  unsigned int steps[2][64];
};
constexpr Tables kOurTables = [] {
  Tables t{};
  for (int k = 0; k < 64; ++k) {
    t.steps[0][k] = 4 + k / 2;
    t.steps[1][k] = 8 + k;
  }
  return t;
}();
const auto& kTables = kOurTables.steps;

struct Encoded {
  unsigned char* data = nullptr;
  unsigned long size = 0;
};

// The small C-style function the error manager asks for: nothing with a destructor here.
// `rounding` null: libjpeg quantises with the tables itself.
bool CompressC(const Image* image, LibjpegRounding* rounding, Encoded* out, LibjpegError* error) {
  jpeg_compress_struct cinfo;
  cinfo.err = LibjpegErrorManager(*error);
  if (setjmp(error->jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &out->data, &out->size);
  cinfo.image_width = static_cast<JDIMENSION>(image->width);
  cinfo.image_height = static_cast<JDIMENSION>(image->height);
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_RGBX;
  jpeg_set_defaults(&cinfo);
  const unsigned int* luma = rounding != nullptr ? kUnitSteps.data() : kTables[0];
  const unsigned int* chroma = rounding != nullptr ? kUnitSteps.data() : kTables[1];
  jpeg_add_quant_table(&cinfo, 0, luma, 100, TRUE);
  jpeg_add_quant_table(&cinfo, 1, chroma, 100, TRUE);
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  if (rounding != nullptr) UseOurRounding(&cinfo, kTables, rounding);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image->Row(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

std::vector<std::uint8_t> Compress(const Image& image, LibjpegRounding* rounding) {
  Encoded out;
  LibjpegError error{};
  const bool ok = CompressC(&image, rounding, &out, &error);
  EXPECT_TRUE(ok) << error.message;
  std::vector<std::uint8_t> bytes(out.data, out.data + (ok ? out.size : 0));
  std::free(out.data);
  return bytes;
}

// The quantisation table `n` the file carries, in natural order.
std::vector<unsigned int> TableOf(const std::vector<std::uint8_t>& jpeg, int n) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
  jpeg_read_header(&cinfo, TRUE);
  std::vector<unsigned int> table(64);
  for (int k = 0; k < 64; ++k) table[k] = cinfo.quant_tbl_ptrs[n]->quantval[k];
  jpeg_destroy_decompress(&cinfo);
  return table;
}

class LibjpegRoundingTest : public ::testing::Test {
 protected:
  const Image image_ = testing::MakeScene(64, 48);
};

TEST_F(LibjpegRoundingTest, PlainZonesAreLibjpegsOwnQuantisation) {
  LibjpegRounding rounding{};
  const std::vector<std::uint8_t> ours = Compress(image_, &rounding);
  const std::vector<std::uint8_t> libjpegs = Compress(image_, nullptr);
  ASSERT_FALSE(ours.empty());
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(TableOf(ours, n), std::vector<unsigned int>(kTables[n], kTables[n] + 64)) << n;
  }
  std::string error;
  const Image a = testing::DecodeBytes(ours, error), b = testing::DecodeBytes(libjpegs, error);
  ASSERT_EQ(a.width, 64) << error;
  // Only a level on a rounding tie may differ: libjpeg rounded its whole coefficients first.
  EXPECT_LE(testing::MeanDifference(a, b), 0.5);
  EXPECT_LE(testing::MeanDifference(a, image_), testing::MeanDifference(b, image_) + 0.5);
}

TEST_F(LibjpegRoundingTest, WiderZonesGiveASmallerFile) {
  LibjpegRounding plain{};
  LibjpegRounding wide{};
  wide.zones.quiet = 0.75f;
  wide.zones.busy = 0.75f;
  wide.zones.chroma = 0.85f;
  const std::vector<std::uint8_t> plain_file = Compress(image_, &plain);
  const std::vector<std::uint8_t> wide_file = Compress(image_, &wide);
  EXPECT_LT(wide_file.size(), plain_file.size());
  std::string error;
  EXPECT_LE(testing::MeanDifference(testing::DecodeBytes(wide_file, error), image_), 12.0) << error;
}

}  // namespace
}  // namespace shrinkwell
