// libtiff over a buffer in memory, for the TIFF decoder and encoder, with each handle's
// messages kept on the handle (never in libtiff's process-wide handlers, which would mix
// the photos of several workers).
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace shrinkwell {

// The first error libtiff reported for a handle. Filled by C callbacks, so it is a plain
// array: nothing that can throw runs inside libtiff. libtiff recovers from a tag whose data
// lies past the end of the file by ignoring the tag (a palette file then reads as grey); such
// a warning is kept as an error too, because the picture it leaves is not the photo.
struct TiffMessages {
  char error[256] = "";
};

// No single buffer libtiff takes for us may exceed this: a hostile file declaring a vast
// strip or tile is refused instead of exhausting memory. Real images stay far below it.
inline constexpr std::uint64_t kMaxTiffAllocation = std::uint64_t{1} << 30;

// Bytes libtiff reads from, or writes into. A writer's buffer grows as needed.
class TiffMemoryStream {
 public:
  explicit TiffMemoryStream(std::span<const std::uint8_t> in) : in_(in) {}
  explicit TiffMemoryStream(std::vector<std::uint8_t>& out) : in_(out), out_(&out) {}

  tmsize_t Read(void* buffer, tmsize_t size) noexcept;
  tmsize_t Write(const void* buffer, tmsize_t size) noexcept;
  toff_t Seek(toff_t offset, int whence) noexcept;
  toff_t Size() const noexcept { return in_.size(); }
  bool Map(void** base, toff_t* size) const noexcept;

 private:
  std::span<const std::uint8_t> in_;  // the writer's bytes so far
  std::vector<std::uint8_t>* out_ = nullptr;
  std::uint64_t position_ = 0;
};

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using UniqueTiff = std::unique_ptr<TIFF, TiffCloser>;

// Opens `stream` with libtiff's `mode` ("r" or "w"); nullptr with the reason in `messages`.
// `stream` and `messages` must outlive the handle.
UniqueTiff OpenMemoryTiff(TiffMemoryStream& stream, const char* mode, TiffMessages& messages);

}  // namespace shrinkwell
