/*
 * Reads a BMP run-length stream two bytes at a time and paints palette indices through a cursor
 * that clips at the picture's edges. DecodeBmpRle parses the codes and checks the input's length,
 * while the canvas guards the output, so a damaged stream cannot write outside `indices`. Decoding
 * succeeds at the end-of-bitmap code or once the cursor is above the top row, and fails when the
 * input runs short before that.
 */
#include "image/codec/bmp_rle.h"

#include <algorithm>

namespace shrinkwell {
namespace {

// Where the decoder stands: x and y count from the bottom-left corner, as the stream does.
class RleCanvas {
 public:
  RleCanvas(int width, int height, std::vector<std::uint8_t>& indices)
      : width_(width), height_(height), indices_(indices) {
    indices_.assign(static_cast<std::size_t>(width) * height, 0);
  }
  void Put(std::uint8_t index) {
    if (x_ < width_ && y_ < height_) {
      // Stream row 0 is the bottom one: with a height of 4, y_ = 0 lands in stored row 3.
      indices_[static_cast<std::size_t>(height_ - 1 - y_) * width_ + x_] = index;
    }
    // Stopping at width_ keeps an overlong run from wrapping into the next row.
    x_ = std::min(x_ + 1, width_);
  }
  void EndLine() { x_ = 0, y_ = std::min(y_ + 1, height_); }
  void Move(int dx, int dy) { x_ = std::min(x_ + dx, width_), y_ = std::min(y_ + dy, height_); }
  bool Full() const { return y_ >= height_; }

 private:
  int width_, height_;
  int x_ = 0, y_ = 0;
  std::vector<std::uint8_t>& indices_;
};

std::uint8_t Nibble(std::uint8_t byte, std::size_t i) {
  return i % 2 == 0 ? static_cast<std::uint8_t>(byte >> 4) : static_cast<std::uint8_t>(byte & 15);
}

}  // namespace

bool DecodeBmpRle(std::span<const std::uint8_t> data, int width, int height, bool four_bit,
                  std::vector<std::uint8_t>& indices, std::string& error) {
  RleCanvas canvas(width, height, indices);
  std::size_t at = 0;
  while (!canvas.Full()) {
    if (data.size() - at < 2) break;
    const std::size_t count = data[at];
    const std::uint8_t value = data[at + 1];
    at += 2;
    if (count > 0) {  // a run of one value (RLE4: two alternating nibbles)
      for (std::size_t i = 0; i < count; ++i) canvas.Put(four_bit ? Nibble(value, i) : value);
    } else if (value == 0) {
      canvas.EndLine();
    } else if (value == 1) {
      return true;  // end of bitmap
    } else if (value == 2) {
      if (data.size() - at < 2) break;
      canvas.Move(data[at], data[at + 1]);
      at += 2;
    } else {  // `value` literal pixels, padded to a whole number of 16-bit words
      const std::size_t bytes = four_bit ? (value + 1u) / 2 : value;
      if (data.size() - at < bytes) break;
      for (std::size_t i = 0; i < value; ++i) {
        canvas.Put(four_bit ? Nibble(data[at + i / 2], i) : data[at + i]);
      }
      // Five RLE4 literals take 3 bytes and one of padding, so `at` moves by 4; the min accepts a
      // missing last padding byte.
      at += std::min(data.size() - at, bytes + bytes % 2);
    }
  }
  if (canvas.Full()) return true;
  error = "truncated BMP run-length data";
  return false;
}

}  // namespace shrinkwell
