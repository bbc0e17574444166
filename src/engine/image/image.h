// Decoded pixels and the facts a decoder learns from a file's header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace shrinkwell {

// Four bytes a pixel, R G B X, rows packed top to bottom. The fourth byte carries no meaning
// in an output image (outputs never carry transparency).
inline constexpr int kBytesPerPixel = 4;

// An allocator that leaves new bytes uninitialised: pixel and file buffers are always
// written whole before they are read, and zeroing tens of megabytes a photo costs time.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <typename U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using ByteBuffer = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;

struct Image {
  int width = 0;
  int height = 0;
  ByteBuffer pixels;  // uninitialised until written

  Image() = default;
  Image(int w, int h)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * kBytesPerPixel) {}
  std::uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * Stride(); }
  const std::uint8_t* Row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * Stride();
  }
  std::size_t Stride() const { return static_cast<std::size_t>(width) * kBytesPerPixel; }
};

enum class ImageFormat { kUnknown, kJpeg, kPng, kWebp, kTiff, kBmp, kGif, kHeif, kAvif, kJxl };

// EXIF orientation: how the stored pixels must be turned to show the photo upright.
enum class Orientation {
  kNormal = 1,
  kMirrorHorizontal = 2,
  kRotate180 = 3,
  kMirrorVertical = 4,
  kTranspose = 5,   // mirror about the top-left/bottom-right diagonal
  kRotate90 = 6,    // turn clockwise by 90 degrees
  kTransverse = 7,  // mirror about the top-right/bottom-left diagonal
  kRotate270 = 8,   // turn counter-clockwise by 90 degrees
};

// True for the orientations that swap width and height.
inline bool SwapsSides(Orientation o) { return static_cast<int>(o) >= 5; }

struct ImageInfo {
  int width = 0;  // as stored in the file
  int height = 0;
  Orientation orientation = Orientation::kNormal;
  // The ICC profile the file embeds; empty when it has none, and its colours are then taken
  // as sRGB. Decoded rows are converted to sRGB whatever it holds (see ImageDecoder).
  std::vector<std::uint8_t> icc_profile;

  int UprightWidth() const { return SwapsSides(orientation) ? height : width; }
  int UprightHeight() const { return SwapsSides(orientation) ? width : height; }
};

// The largest image we decode: width × height. Real panoramas exceed 100 megapixels, so the
// limit is generous; a file declaring more is refused before any pixel memory is taken.
inline constexpr std::int64_t kMaxPixels = 500'000'000;

// The largest embedded ICC profile we read (real ones stay under a few megabytes).
inline constexpr std::size_t kMaxIccBytes = 16u << 20;

inline bool WithinPixelLimit(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width * height <= kMaxPixels;
}

}  // namespace shrinkwell
