#include "image/pixels/orientation.h"

#include <cstring>

namespace shrinkwell {

Image ApplyOrientation(Image stored, Orientation orientation) {
  if (orientation == Orientation::kNormal) return stored;
  const int w = stored.width, h = stored.height;
  Image upright = SwapsSides(orientation) ? Image(h, w) : Image(w, h);
  for (int uy = 0; uy < upright.height; ++uy) {
    std::uint8_t* out = upright.Row(uy);
    for (int ux = 0; ux < upright.width; ++ux, out += kBytesPerPixel) {
      int x = ux, y = uy;  // stored position shown at (ux, uy)
      switch (orientation) {
        case Orientation::kNormal:
          break;
        case Orientation::kMirrorHorizontal:
          x = w - 1 - ux;
          break;
        case Orientation::kRotate180:
          x = w - 1 - ux;
          y = h - 1 - uy;
          break;
        case Orientation::kMirrorVertical:
          y = h - 1 - uy;
          break;
        case Orientation::kTranspose:
          x = uy;
          y = ux;
          break;
        case Orientation::kRotate90:
          x = uy;
          y = h - 1 - ux;
          break;
        case Orientation::kTransverse:
          x = w - 1 - uy;
          y = h - 1 - ux;
          break;
        case Orientation::kRotate270:
          x = w - 1 - uy;
          y = ux;
          break;
      }
      std::memcpy(out, stored.Row(y) + static_cast<std::size_t>(x) * kBytesPerPixel,
                  kBytesPerPixel);
    }
  }
  return upright;
}

}  // namespace shrinkwell
