#include "photo/photo_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "fs/regular_file.h"
#include "image/decode_memory.h"
#include "image/encode_memory.h"
#include "image/image.h"
#include "image/ssimulacra2/ssimulacra2.h"

namespace shrinkwell {
namespace {

// The estimate's reads, on the photo's own descriptor.
class DescriptorBytes final : public FileBytes {
 public:
  DescriptorBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  std::size_t Read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
    std::size_t done = 0;
    while (done < out.size() && offset + done < size_) {
      const ssize_t got = ::pread(fd_, out.data() + done, out.size() - done,
                                  static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

 private:
  int fd_;
  std::uint64_t size_;
};

// A progressive JPEG's decoder holds every coefficient: 1.5 two-byte samples a pixel at
// 4:2:0, 6 at 4:4:4. A photograph's JPEG at quality 100 takes up to about 3 bytes a pixel.
constexpr std::uint64_t kTryDecoderBytesPerPixel = 6;
constexpr std::uint64_t kKeptFileBytesPerPixel = 3;

}  // namespace

std::uint64_t EstimateTargetSearchMemory(std::uint64_t pixels) {
  return Ssimulacra2Memory(pixels) +
         pixels * (kBytesPerPixel + kTryDecoderBytesPerPixel + 2 * kKeptFileBytesPerPixel);
}

std::uint64_t EstimatePhotoMemory(const DirHandle& dir, const char* name, std::uint64_t file_size,
                                  double scale, ImageFormat output, bool max_effort,
                                  bool scored, bool follow_link) {
  // Only regular files are opened: a device named like a photo is left for the photo step
  // to refuse.
  struct stat info {};
  const UniqueFd fd = OpenRegularFile(dir, name, follow_link, info);
  if (!fd.valid()) return 0;
  // The photo step reads the file as it is when it begins: the larger size counts.
  const std::uint64_t size = std::max(file_size, static_cast<std::uint64_t>(info.st_size));
  const DecodeMemory decode = EstimateDecodeMemory(DescriptorBytes(fd.get(), size));
  const auto reduced = [scale](std::uint64_t stored) {
    const double pixels = static_cast<double>(stored) * scale * scale;
    return static_cast<std::uint64_t>(pixels > 0 ? pixels : 0);
  };
  const std::uint64_t reduced_pixels = reduced(decode.pixels);
  // The decoder is gone before the encoder begins, and before a search for a target score
  // begins (counted with each encode as a bound: a try is scored once its encoder is gone).
  // A stereo pair's other eye is held reduced beside the photo while it is encoded, and
  // each eye is encoded alone.
  const std::uint64_t encode = EstimateEncodeMemory(output, max_effort, reduced_pixels) +
                               (scored ? EstimateTargetSearchMemory(reduced_pixels) : 0);
  return size + (reduced_pixels + reduced(decode.other_eye_pixels)) * kBytesPerPixel +
         std::max(decode.decoder_bytes, encode);
}

}  // namespace shrinkwell
