// The SEFT trailer some phones append after the picture: found from its directory at the
// end, and rewritten without its video with every other block kept.
#include "image/jpeg_extras/seft_trailer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "fixture_phone_photos.h"

namespace shrinkwell {
namespace {

using testing::Bytes;

// A SEFT trailer without its video keeps its other blocks, found again from its new directory.
TEST(SeftTrailer, WithoutMotionKeepsTheOtherBlocks) {
  auto block = [](std::uint16_t type, const std::string& name, const Bytes& data) {
    Bytes b{0, 0, static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8)};
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(name.size() >> (8 * i)));
    b.insert(b.end(), name.begin(), name.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
  };
  const Bytes info = block(0x0a01, "Image_UTC_Data", {'1', '7', '0', '0'});
  const Bytes video = block(0x0a30, "MotionPhoto_Data", testing::FakeMp4(300));
  Bytes trailer = info;
  trailer.insert(trailer.end(), video.begin(), video.end());
  const std::size_t dir = trailer.size();
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) trailer.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  trailer.insert(trailer.end(), {'S', 'E', 'F', 'H'});
  put32(107), put32(2);
  for (const auto& [type, begin, size] :
       {std::tuple{0x0a01u, std::size_t{0}, info.size()},
        std::tuple{0x0a30u, info.size(), video.size()}}) {
    trailer.insert(trailer.end(), {0, 0, static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8)});
    put32(static_cast<std::uint32_t>(dir - begin)), put32(static_cast<std::uint32_t>(size));
  }
  put32(static_cast<std::uint32_t>(trailer.size() - dir));
  trailer.insert(trailer.end(), {'S', 'E', 'F', 'T'});

  const auto whole = FindSeftTrailer(trailer, 0);
  ASSERT_TRUE(whole.has_value());
  EXPECT_TRUE(whole->motion);
  EXPECT_EQ(whole->begin, 0u);
  const Bytes without = SeftWithoutMotion(trailer);
  const auto rest = FindSeftTrailer(without, 0);
  ASSERT_TRUE(rest.has_value());
  EXPECT_FALSE(rest->motion);
  EXPECT_TRUE(std::equal(info.begin(), info.end(), without.begin()));
  EXPECT_LT(without.size(), trailer.size() - video.size() + 1);
}

}  // namespace
}  // namespace shrinkwell
