#include "photo/jpeg_restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "fs/atomic_write.h"
#include "fs/regular_file.h"
#include "image/codec/image_encoder.h"
#include "image/codec/jxl_rebuild.h"
#include "image/stamp/output_stamp.h"

namespace shrinkwell {
namespace {

bool EndsWithNoCase(const std::string& name, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return name.size() > n && strncasecmp(name.c_str() + name.size() - n, suffix, n) == 0;
}

// Whether `name` in `dir` holds exactly `bytes`: a JPEG restored before, or beside the photo
// the very JPEG that was kept.
bool Holds(const DirHandle& dir, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  struct stat info {};
  const UniqueFd fd = OpenRegularFile(dir, name.c_str(), false, info);
  if (!fd.valid() || static_cast<std::uint64_t>(info.st_size) != bytes.size()) return false;
  std::vector<std::uint8_t> there(bytes.size());
  std::size_t done = 0;
  while (done < there.size()) {
    const ssize_t n = ::pread(fd.get(), there.data() + done, there.size() - done,
                              static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return there == bytes;
}

bool SameFile(const DirHandle& dir, const std::string& name, const struct stat& like) {
  struct stat now {};
  return ::fstatat(dir.fd(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         now.st_dev == like.st_dev && now.st_ino == like.st_ino && now.st_size == like.st_size &&
         now.st_mtim.tv_sec == like.st_mtim.tv_sec && now.st_mtim.tv_nsec == like.st_mtim.tv_nsec;
}

}  // namespace

std::string RestoredJpegName(const std::string& jxl_name) {
  std::string name = jxl_name;
  if (EndsWithNoCase(name, ".jxl")) name.resize(name.size() - 4);
  return EncoderForPath(name) == ImageFormat::kJpeg ? name : name + ".jpg";
}

PhotoOutcome RestoreJpeg(const PhotoLocation& photo, const PhotoFile& file,
                         const ShrinkSettings& settings, WrittenFiles& written,
                         PhotoOutcome outcome) {
  std::string error;
  ByteBuffer bytes;
  if (!ReadPhotoBytes(file, bytes, error)) return Finished(outcome, PhotoStatus::kReadFailed, error);
  outcome.old_kb = static_cast<double>(file.info.st_size) / 1024.0;
  const auto stamp = ReadOutputStamp(bytes);
  if (!stamp || !stamp->choices.m_bLosslessJxl) {
    outcome.pass_reason = PassReason::kNotReversible;
    return Finished(outcome, PhotoStatus::kPassed, "it holds no JPEG that this program kept");
  }
  outcome.width = outcome.new_width = stamp->source_width;
  outcome.height = outcome.new_height = stamp->source_height;
  std::vector<std::uint8_t> jpeg;
  if (!RebuildJpeg(bytes, static_cast<std::size_t>(kMaxPhotoBytes), jpeg, error)) {
    return Finished(outcome, PhotoStatus::kReadFailed, error);
  }
  bytes = {};
  const std::string name = RestoredJpegName(photo.name);
  const std::string folder_path = photo.path.substr(0, photo.path.size() - photo.name.size());
  outcome.output_path = folder_path + name;
  outcome.new_kb = static_cast<double>(jpeg.size()) / 1024.0;
  struct stat existing {};
  const bool taken = ::fstatat(photo.dir->fd(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (taken && !Holds(*photo.dir, name, jpeg)) {
    return Finished(outcome, PhotoStatus::kSaveFailed,
                  "a file with other bytes is in the way of the JPEG");
  }
  if (settings.m_bDryRun) {
    if (!taken && !CanWriteTarget(*photo.dir, name, error)) {
      return Finished(outcome, PhotoStatus::kSaveFailed, error);
    }
    return Finished(outcome, PhotoStatus::kDone);
  }
  if (!taken) {
    struct stat like = file.info;  // the JPEG's times as they were when it was kept
    like.st_mtim.tv_sec = static_cast<time_t>(stamp->source_mtime_sec);
    like.st_mtim.tv_nsec = static_cast<long>(stamp->source_mtime_nsec);
    const WriteResult write =
        WriteFileAtomically(*photo.dir, name, jpeg, like, false, written, nullptr, true);
    if (!write.ok) return Finished(outcome, PhotoStatus::kSaveFailed, write.error);
  }
  if (!SameFile(*photo.dir, photo.name, file.info) ||
      ::unlinkat(photo.dir->fd(), photo.name.c_str(), 0) != 0) {
    return Finished(outcome, PhotoStatus::kSaveFailed,
                  "the JPEG is back, but its JPEG XL file could not be removed");
  }
  return Finished(outcome, PhotoStatus::kDone);
}

}  // namespace shrinkwell
