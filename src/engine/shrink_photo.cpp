#include "shrink_photo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "atomic_write.h"
#include "image/area_resampler.h"
#include "image/image_decoder.h"
#include "image/image_encoder.h"
#include "image/orientation.h"

namespace shrinkwell {
namespace {

constexpr char kSmallSuffix[] = ".small.jpg";

// Reads a regular file whole. Opening never blocks (a FIFO or device named like a photo is
// refused after fstat, never read).
bool ReadPhotoFile(const PhotoLocation& photo, struct stat& info, ByteBuffer& bytes,
                   std::string& error) {
  if (photo.dir == nullptr || !photo.dir->valid()) {
    error = "folder not open";
    return false;
  }
  UniqueFd fd(
      ::openat(photo.dir->fd(), photo.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode) || info.st_size > kMaxPhotoBytes) {
    error = S_ISREG(info.st_mode) ? "file too large" : "not a regular file";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (n == 0) break;  // shrank while we read: decode what is there
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return true;
}

PhotoOutcome Finish(PhotoOutcome outcome, PhotoStatus status, std::string detail = {}) {
  outcome.status = status;
  outcome.detail = std::move(detail);
  return outcome;
}

}  // namespace

PhotoOutcome ShrinkPhoto(const PhotoLocation& photo, const ShrinkSettings& settings,
                         WrittenFiles& written) {
  PhotoOutcome outcome;
  outcome.path = photo.path;
  struct stat info {};
  ByteBuffer bytes;
  std::string error;
  if (!ReadPhotoFile(photo, info, bytes, error))
    return Finish(outcome, PhotoStatus::kReadFailed, error);
  auto decoder = OpenImageDecoder(bytes, error);
  if (!decoder) return Finish(outcome, PhotoStatus::kReadFailed, error);

  const ImageInfo image_info = decoder->Info();
  outcome.width = image_info.UprightWidth();
  outcome.height = image_info.UprightHeight();
  outcome.old_kb = static_cast<double>(info.st_size) / 1024.0;
  const int larger = outcome.height < outcome.width ? outcome.width : outcome.height;
  const double scale = static_cast<double>(settings.m_fScale);
  const int new_width = static_cast<int>(outcome.width * scale);
  const int new_height = static_cast<int>(outcome.height * scale);

  // A photo is judged only once it has decoded whole: a damaged one is a read failure even
  // when it would be passed by. Decoding at the smallest size proves that cheaply.
  if (larger < settings.m_nSideThreshold || new_width <= 0 || new_height <= 0) {
    DiscardingSink discard;
    if (!decoder->ReadRows(discard, 1, 1, error)) {
      return Finish(outcome, PhotoStatus::kReadFailed, error);
    }
    if (larger < settings.m_nSideThreshold) return Finish(outcome, PhotoStatus::kPassed);
    return Finish(outcome, PhotoStatus::kSaveFailed, "a side of the reduced photo is 0");
  }

  // Reduce as stored, then turn the small result upright.
  const bool swap = SwapsSides(image_info.orientation);
  const int stored_width = swap ? new_height : new_width;
  const int stored_height = swap ? new_width : new_height;
  AreaResampler resampler(stored_width, stored_height);
  if (!decoder->ReadRows(resampler, stored_width, stored_height, error)) {
    return Finish(outcome, PhotoStatus::kReadFailed, error);
  }
  decoder.reset();
  bytes = {};
  const Image reduced = ApplyOrientation(resampler.Take(), image_info.orientation);
  outcome.new_width = reduced.width;
  outcome.new_height = reduced.height;

  const std::string target = settings.m_bOverwrite ? photo.name : photo.name + kSmallSuffix;
  std::vector<std::uint8_t> encoded;
  if (!EncodeImage(reduced, EncoderForPath(target), encoded, error)) {
    return Finish(outcome, PhotoStatus::kSaveFailed, error);
  }
  const WriteResult write =
      WriteFileAtomically(*photo.dir, target, encoded, info, settings.m_bOverwrite != 0, written);
  if (!write.ok) return Finish(outcome, PhotoStatus::kSaveFailed, write.error);
  outcome.new_kb = static_cast<double>(write.size) / 1024.0;
  return Finish(outcome, PhotoStatus::kDone);
}

}  // namespace shrinkwell
