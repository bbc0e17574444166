// The canvas sizes a HEIF file's grids declare, read from its boxes before anything is
// decoded: a one-tile grid's own size, none for a file without a grid, and false when the
// grid's description lies outside its box.
#include "image/codec/heif_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/heif_encoder.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Where the box of `type` starts; the file's size when there is none.
std::size_t BoxAt(const Bytes& file, const char* type) {
  const std::string needle(type);
  const auto at = std::search(file.begin(), file.end(), needle.begin(), needle.end());
  return at == file.end() ? file.size() : static_cast<std::size_t>(at - file.begin()) - 4;
}

TEST(HeifCanvasTest, ReadsTheGridsOwnCanvas) {
  if (!HeifEncoderAvailable(ImageFormat::kHeif)) GTEST_SKIP() << "no encoder";
  // libheif wraps sides that do not fit its chroma subsampling in a one-tile grid.
  Bytes grid;
  std::string error;
  ASSERT_TRUE(EncodeHeif(testing::MakePattern(13, 11), ImageFormat::kHeif, 50, grid, error));
  ASSERT_LT(BoxAt(grid, "idat"), grid.size()) << "no grid description";
  std::vector<HeifCanvas> canvases;
  ASSERT_TRUE(ReadHeifCanvases(grid, canvases));
  ASSERT_EQ(canvases.size(), 1u);
  EXPECT_EQ(canvases[0].width, 13u);
  EXPECT_EQ(canvases[0].height, 11u);

  // The canvas the file names is read, whatever the image announces.
  Bytes huge = grid;
  const std::size_t idat = BoxAt(grid, "idat");
  std::fill(huge.begin() + static_cast<std::ptrdiff_t>(idat + 12),
            huge.begin() + static_cast<std::ptrdiff_t>(idat + 16), 0xFF);
  canvases.clear();
  ASSERT_TRUE(ReadHeifCanvases(huge, canvases));
  ASSERT_EQ(canvases.size(), 1u);
  EXPECT_EQ(canvases[0].width, 0xFFFFu);

  // The grid's description made to run past the end of its box: its size cannot be read.
  Bytes outside = grid;
  const std::size_t iloc = BoxAt(grid, "iloc");
  outside[iloc + grid[iloc + 3] - 1] = 9;
  canvases.clear();
  EXPECT_FALSE(ReadHeifCanvases(outside, canvases));
}

TEST(HeifCanvasTest, NoGridNoCanvas) {
  if (!HeifEncoderAvailable(ImageFormat::kHeif)) GTEST_SKIP() << "no encoder";
  Bytes plain;
  std::string error;
  ASSERT_TRUE(EncodeHeif(testing::MakePattern(64, 64), ImageFormat::kHeif, 50, plain, error));
  std::vector<HeifCanvas> canvases;
  EXPECT_TRUE(ReadHeifCanvases(plain, canvases));
  EXPECT_TRUE(canvases.empty());
  // No item table at all: true with none (the library refuses the file anyway).
  EXPECT_TRUE(ReadHeifCanvases(testing::JpegBytes(testing::MakePattern(8, 8)), canvases));
  EXPECT_TRUE(canvases.empty());
}

}  // namespace
}  // namespace shrinkwell
