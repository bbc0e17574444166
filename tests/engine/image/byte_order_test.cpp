// The image layer's fields of a given byte order: each read gives back what its writer put,
// in the order its format names, and TIFF's follow the header's "MM" or "II".
#include "image/byte_order.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace shrinkwell {
namespace {

constexpr std::array<std::uint8_t, 8> kBytes{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

TEST(ByteOrderTest, ReadsInTheNamedOrder) {
  EXPECT_EQ(Be16(kBytes.data()), 0x0123u);
  EXPECT_EQ(Le16(kBytes.data()), 0x2301u);
  EXPECT_EQ(Be32(kBytes.data()), 0x01234567u);
  EXPECT_EQ(Le32(kBytes.data()), 0x67452301u);
  EXPECT_EQ(Be64(kBytes.data()), 0x0123456789ABCDEFull);
  // High bytes are not sign-extended.
  EXPECT_EQ(Be32(kBytes.data() + 4), 0x89ABCDEFu);
  EXPECT_EQ(Le32(kBytes.data() + 4), 0xEFCDAB89u);
  EXPECT_EQ(Tiff16(kBytes.data(), true), Be16(kBytes.data()));
  EXPECT_EQ(Tiff16(kBytes.data(), false), Le16(kBytes.data()));
  EXPECT_EQ(Tiff32(kBytes.data() + 4, true), Be32(kBytes.data() + 4));
  EXPECT_EQ(Tiff32(kBytes.data() + 4, false), Le32(kBytes.data() + 4));
}

TEST(ByteOrderTest, WritesReadBackAndTouchOnlyTheirBytes) {
  for (const std::uint32_t value : {0u, 1u, 0x7Fu, 0x80u, 0xFFFFu, 0x12345678u, 0xFFFFFFFFu}) {
    std::array<std::uint8_t, 6> b{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    PutBe32(b.data() + 1, value);
    EXPECT_EQ(Be32(b.data() + 1), value);
    EXPECT_EQ(b[0], 0xAA);
    EXPECT_EQ(b[5], 0xAA);
    PutLe32(b.data() + 1, value);
    EXPECT_EQ(Le32(b.data() + 1), value);
    PutBe16(b.data(), static_cast<std::uint16_t>(value));
    EXPECT_EQ(Be16(b.data()), static_cast<std::uint16_t>(value));
    PutLe16(b.data(), static_cast<std::uint16_t>(value));
    EXPECT_EQ(Le16(b.data()), static_cast<std::uint16_t>(value));
    EXPECT_EQ(b[5], 0xAA);
  }
  std::array<std::uint8_t, 4> b{};
  PutBe32(b.data(), 0x01020304u);
  EXPECT_EQ(b, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
  PutLe32(b.data(), 0x01020304u);
  EXPECT_EQ(b, (std::array<std::uint8_t, 4>{4, 3, 2, 1}));
}

}  // namespace
}  // namespace shrinkwell
