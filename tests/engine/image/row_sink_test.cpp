// The sink a decoder delivers its rows to. DiscardingSink keeps nothing, so that decoding
// into it proves only that the whole file decodes: a damaged file must still fail.
#include "image/row_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "image/codec/image_decoder.h"

namespace shrinkwell {
namespace {

// Counts what a decoder delivers, to hold the decoders to the sink's order of calls.
class CountingSink final : public RowSink {
 public:
  void Begin(int width, int height) override {
    ++begun;
    this->width = width;
    this->height = height;
  }
  void PushRow(const std::uint8_t*) noexcept override { rows += begun == 1 ? 1 : 1000; }
  int begun = 0, width = 0, height = 0, rows = 0;
};

TEST(RowSinkTest, BeginOnceThenEveryRow) {
  const std::vector<std::uint8_t> jpeg = testing::JpegBytes(testing::MakePattern(35, 39));
  std::string error;
  auto decoder = OpenImageDecoder(jpeg, error);
  ASSERT_TRUE(decoder) << error;
  CountingSink sink;
  ASSERT_TRUE(decoder->ReadRows(sink, 0, 0, error)) << error;
  EXPECT_EQ(sink.begun, 1);
  EXPECT_EQ(sink.width, 35);
  EXPECT_EQ(sink.height, 39);
  EXPECT_EQ(sink.rows, 39);
}

TEST(RowSinkTest, DiscardingProvesTheFileDecodes) {
  const std::vector<std::uint8_t> jpeg = testing::JpegBytes(testing::MakePattern(64, 48));
  std::string error;
  {
    auto decoder = OpenImageDecoder(jpeg, error);
    ASSERT_TRUE(decoder) << error;
    DiscardingSink sink;
    EXPECT_TRUE(decoder->ReadRows(sink, 0, 0, error)) << error;
  }
  // A PNG cut in its image data: the header still opens, but the rows do not decode whole.
  const std::vector<std::uint8_t> png = testing::PngBytes(testing::MakePattern(64, 48), {2, 8});
  const std::vector<std::uint8_t> cut(png.begin(), png.begin() + png.size() / 2);
  auto decoder = OpenImageDecoder(cut, error);
  ASSERT_TRUE(decoder) << error;
  DiscardingSink sink;
  EXPECT_FALSE(decoder->ReadRows(sink, 0, 0, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace shrinkwell
