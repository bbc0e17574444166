// Parsed XMP for a JPEG: whole in one packet when it fits one APP1 segment, else a main
// packet and an extension, the largest properties moved out first.
#include "image/metadata/xmp_split.h"

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>
#include <string>

#include "image/metadata/exiv2_library.h"

namespace shrinkwell {
namespace {

// What fits into one APP1 segment after its namespace header.
constexpr std::size_t kSegmentRoom = 65533 - 29;

TEST(SplitForJpegTest, WholeWhenItFits) {
  EnsureExiv2Started();
  std::string error;
  ASSERT_TRUE(CatchExiv2("test", error, [&] {
    Exiv2::XmpData xmp;
    xmp["Xmp.dc.title"] = "Harbour";
    xmp["Xmp.xmp.Rating"] = "4";
    const SplitXmp split = SplitForJpeg(xmp);
    EXPECT_EQ(split.main, EncodeForJpeg(xmp));
    EXPECT_TRUE(split.guid.empty());
    EXPECT_TRUE(split.extension.empty());
  })) << error;
}

TEST(SplitForJpegTest, TheLargestGoesToTheExtension) {
  EnsureExiv2Started();
  std::string error;
  ASSERT_TRUE(CatchExiv2("test", error, [&] {
    Exiv2::XmpData xmp;
    xmp["Xmp.dc.title"] = "Harbour";
    xmp["Xmp.photoshop.Instructions"] = std::string(90000, 'x');
    const SplitXmp split = SplitForJpeg(xmp);
    EXPECT_LE(split.main.size(), kSegmentRoom);
    ASSERT_EQ(split.guid.size(), 32u);
    EXPECT_EQ(split.guid.find_first_not_of("0123456789ABCDEF"), std::string::npos) << split.guid;
    // The small, often read property stays in the main packet, which names its extension.
    EXPECT_NE(split.main.find("Harbour"), std::string::npos);
    EXPECT_NE(split.main.find(split.guid), std::string::npos);
    EXPECT_EQ(split.main.find("xxxxxxxx"), std::string::npos);
    EXPECT_NE(split.extension.find(std::string(90000, 'x')), std::string::npos);
    EXPECT_EQ(split.extension.find("<?xpacket"), std::string::npos);  // no packet wrapper
  })) << error;
}

}  // namespace
}  // namespace shrinkwell
