// The rules that sort JPEG markers: which stand alone, which begin a frame (and the three
// that share SOF's range but begin none), which belong to applications.
#include "image/jpeg/jpeg_markers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace shrinkwell {
namespace {

using namespace jpeg_marker;

TEST(JpegMarkersTest, SortsEveryMarker) {
  for (int m = 0; m <= 0xFF; ++m) {
    const auto marker = static_cast<std::uint8_t>(m);
    const bool restart = m >= 0xD0 && m <= 0xD7;
    EXPECT_EQ(IsRestart(marker), restart) << m;
    EXPECT_EQ(HasNoLength(marker), restart || m == 0x01 || m == 0xD8 || m == 0xD9) << m;
    const bool frame = (m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7) ||
                       (m >= 0xC9 && m <= 0xCB) || (m >= 0xCD && m <= 0xCF);
    EXPECT_EQ(IsStartOfFrame(marker), frame) << m;
    EXPECT_EQ(IsApplication(marker), m >= 0xE0 && m <= 0xEF) << m;
  }
  EXPECT_FALSE(HasNoLength(kSos));  // a scan's header has its length like any segment
  EXPECT_FALSE(HasNoLength(kCom));
}

TEST(JpegMarkersTest, OpensJpegNeedsSoiAndRoomForAMarker) {
  using Bytes = std::vector<std::uint8_t>;
  EXPECT_TRUE(OpensJpeg(Bytes{0xFF, 0xD8, 0xFF, 0xE0}));
  EXPECT_FALSE(OpensJpeg(Bytes{0xFF, 0xD8, 0xFF}));  // no marker after SOI
  EXPECT_FALSE(OpensJpeg(Bytes{0xFF, 0xD9, 0xFF, 0xE0}));
  EXPECT_FALSE(OpensJpeg(Bytes{0x89, 0x50, 0x4E, 0x47}));
  EXPECT_FALSE(OpensJpeg(Bytes{}));
}

}  // namespace
}  // namespace shrinkwell
