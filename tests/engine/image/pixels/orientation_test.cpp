// Turning stored pixels upright: every EXIF orientation puts each corner where it belongs.
#include "image/pixels/orientation.h"

#include <gtest/gtest.h>

#include <vector>

namespace shrinkwell {
namespace {

TEST(Orientation, TurnsTheCornersWhereTheyBelong) {
  // A 3 × 2 image whose pixels are numbered 0..5 in their first byte.
  Image stored(3, 2);
  for (int i = 0; i < 6; ++i) stored.pixels[i * 4] = static_cast<std::uint8_t>(i);
  struct Expect {
    Orientation o;
    std::vector<int> upright;
  };
  const std::vector<Expect> cases = {{Orientation::kNormal, {0, 1, 2, 3, 4, 5}},
                                     {Orientation::kMirrorHorizontal, {2, 1, 0, 5, 4, 3}},
                                     {Orientation::kRotate180, {5, 4, 3, 2, 1, 0}},
                                     {Orientation::kMirrorVertical, {3, 4, 5, 0, 1, 2}},
                                     {Orientation::kTranspose, {0, 3, 1, 4, 2, 5}},
                                     {Orientation::kRotate90, {3, 0, 4, 1, 5, 2}},
                                     {Orientation::kTransverse, {5, 2, 4, 1, 3, 0}},
                                     {Orientation::kRotate270, {2, 5, 1, 4, 0, 3}}};
  for (const auto& c : cases) {
    const Image upright = ApplyOrientation(stored, c.o);
    std::vector<int> got;
    for (std::size_t i = 0; i < upright.pixels.size(); i += 4) got.push_back(upright.pixels[i]);
    EXPECT_EQ(got, c.upright) << "orientation " << static_cast<int>(c.o);
  }
}

}  // namespace
}  // namespace shrinkwell
