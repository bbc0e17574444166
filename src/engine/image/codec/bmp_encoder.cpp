#include "image/codec/bmp_encoder.h"

#include <limits>

#include "image/byte_order.h"

namespace shrinkwell {
namespace {

constexpr std::size_t kHeaderBytes = 14 + 40;
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch

}  // namespace

bool EncodeBmp(const Image& image, std::vector<std::uint8_t>& out, std::string& error) {
  const std::size_t stride = (static_cast<std::size_t>(image.width) * 3 + 3) / 4 * 4;
  const std::size_t pixel_bytes = stride * static_cast<std::size_t>(image.height);
  if (image.width <= 0 || image.height <= 0 ||
      kHeaderBytes + pixel_bytes > std::numeric_limits<std::uint32_t>::max()) {
    error = "image size beyond what BMP can hold";
    return false;
  }
  out.assign(kHeaderBytes + pixel_bytes, 0);
  std::uint8_t* h = out.data();
  h[0] = 'B', h[1] = 'M';
  PutLe32(h + 2, static_cast<std::uint32_t>(out.size()));
  PutLe32(h + 10, kHeaderBytes);
  PutLe32(h + 14, 40);
  PutLe32(h + 18, static_cast<std::uint32_t>(image.width));
  PutLe32(h + 22, static_cast<std::uint32_t>(image.height));  // positive: bottom-up rows
  PutLe16(h + 26, 1);                                         // planes
  PutLe16(h + 28, 24);                                        // bits per pixel, BI_RGB
  PutLe32(h + 34, static_cast<std::uint32_t>(pixel_bytes));
  PutLe32(h + 38, kPixelsPerMetre);
  PutLe32(h + 42, kPixelsPerMetre);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* in = image.Row(y);
    std::uint8_t* row =
        out.data() + kHeaderBytes + static_cast<std::size_t>(image.height - 1 - y) * stride;
    for (int x = 0; x < image.width; ++x) {
      row[x * 3 + 0] = in[x * 4 + 2];
      row[x * 3 + 1] = in[x * 4 + 1];
      row[x * 3 + 2] = in[x * 4 + 0];
    }
  }
  return true;
}

}  // namespace shrinkwell
