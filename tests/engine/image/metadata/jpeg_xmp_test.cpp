// A JPEG's XMP: the Extended XMP's chunks joined in whatever order they come, and only when
// every byte of the extension is given.
#include "image/metadata/jpeg_xmp.h"

#include <gtest/gtest.h>

#include "fixture_images.h"
#include "fixture_metadata.h"
#include "fixture_xmp_packets.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct ChunkCase {
  const char* name;
  std::vector<int> order;  // of 30000-byte chunks of a 90 KB extension
  bool whole;
};

class ExtensionChunks : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(ExtensionChunks, AreJoinedWhenEveryByteIsGiven) {
  const ChunkCase& c = GetParam();
  const testing::XmpPacket packet = testing::PixelPortraitXmp();
  const Bytes photo =
      testing::JpegWithXmp(testing::JpegBytes(testing::MakePattern(8, 8)), packet, 30000, c.order);
  EXPECT_EQ(ReadJpegXmp(photo).extension, c.whole ? packet.extension : std::string());
}

INSTANTIATE_TEST_SUITE_P(Orders, ExtensionChunks,
                         ::testing::Values(ChunkCase{"InOrder", {0, 1, 2, 3}, true},
                                           ChunkCase{"Shuffled", {2, 0, 3, 1}, true},
                                           ChunkCase{"Repeated", {0, 1, 1, 2, 3}, true},
                                           ChunkCase{"OneMissing", {0, 1, 3}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shrinkwell
