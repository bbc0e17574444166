#include "photo/jxl_recompress.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fs/atomic_write.h"
#include "fs/trash.h"
#include "image/codec/image_decoder.h"
#include "image/codec/jxl_rebuild.h"
#include "image/metadata/jpeg_location_strip.h"
#include "image/stamp/output_stamp.h"
#include "photo/photo_stamp.h"

namespace shrinkwell {
namespace {

PhotoOutcome NotReversible(PhotoOutcome outcome, std::string why) {
  outcome.pass_reason = PassReason::kNotReversible;
  outcome.new_width = outcome.new_height = 0;
  outcome.output_path.clear();
  return Finished(std::move(outcome), PhotoStatus::kPassed, std::move(why));
}

bool SameFile(const DirHandle& dir, const std::string& name, const struct stat& like) {
  struct stat now {};
  return ::fstatat(dir.fd(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         now.st_dev == like.st_dev && now.st_ino == like.st_ino && now.st_size == like.st_size &&
         now.st_mtim.tv_sec == like.st_mtim.tv_sec && now.st_mtim.tv_nsec == like.st_mtim.tv_nsec;
}

// Over the photo, once the JPEG XL file is in place: the JPEG goes to the Trash or is
// removed. On failure the file just written is taken back, so that the photo is as it was.
bool GiveUpJpeg(const PhotoLocation& photo, const PhotoFile& file, const ShrinkSettings& settings,
                const DirHandle& folder, const std::string& jxl_name, std::string& error) {
  struct stat jxl {};
  ::fstatat(folder.fd(), jxl_name.c_str(), &jxl, AT_SYMLINK_NOFOLLOW);
  auto take_back = [&] {
    if (SameFile(folder, jxl_name, jxl)) ::unlinkat(folder.fd(), jxl_name.c_str(), 0);
    return false;
  };
  if (!SameFile(*photo.dir, photo.name, file.info)) {
    error = "the photo changed while it was being recompressed";
    return take_back();
  }
  TrashStep trash(UserTrashPlaces());
  if (settings.m_bTrash && !trash.Run(*photo.dir, photo.name, file.info, error)) {
    return take_back();
  }
  if (::unlinkat(photo.dir->fd(), photo.name.c_str(), 0) != 0) {
    error = std::string("remove the JPEG: ") + std::strerror(errno);
    if (settings.m_bTrash) trash.Undo();
    return take_back();
  }
  return true;
}

// The JPEG the file is made from: the photo, or the photo without its location.
bool SourceJpeg(const ByteBuffer& bytes, const ShrinkSettings& settings,
                std::vector<std::uint8_t>& source, std::string& note, std::string& error) {
  if (!settings.m_bStripGps) {
    source.assign(bytes.begin(), bytes.end());
    return true;
  }
  bool had_location = false;
  if (!StripJpegLocation(bytes, source, had_location, error)) return false;
  if (had_location) note = "the JPEG it rebuilds is the photo without its location";
  return true;
}

}  // namespace

bool RebuildsExactly(std::span<const std::uint8_t> jxl, std::span<const std::uint8_t> jpeg,
                     std::string& error) {
  std::vector<std::uint8_t> rebuilt;
  if (!RebuildJpeg(jxl, jpeg.size(), rebuilt, error)) {
    error = "its JPEG XL file does not rebuild the JPEG: " + error;
    return false;
  }
  if (std::equal(rebuilt.begin(), rebuilt.end(), jpeg.begin(), jpeg.end())) return true;
  const auto differ = std::mismatch(rebuilt.begin(), rebuilt.end(), jpeg.begin(), jpeg.end());
  error = "its JPEG XL file rebuilds another JPEG (" + std::to_string(rebuilt.size()) +
          " bytes against " + std::to_string(jpeg.size()) + ", the first difference at byte " +
          std::to_string(differ.first - rebuilt.begin()) + ")";
  return false;
}

PhotoOutcome RecompressJpeg(const PhotoLocation& photo, const PhotoFile& file,
                            const ShrinkSettings& settings, const OutputTarget& target,
                            WrittenFiles& written, PhotoOutcome outcome,
                            const JxlTranscoder& transcode) {
  std::string error;
  ByteBuffer bytes;
  if (!ReadPhotoBytes(file, bytes, error)) return Finished(outcome, PhotoStatus::kReadFailed, error);
  outcome.old_kb = static_cast<double>(file.info.st_size) / 1024.0;
  // A file no decoder of ours opens fails as in any run; a photo of another format is no
  // JPEG to keep.
  const auto header = OpenImageDecoder(bytes, error);
  if (!header) return Finished(outcome, PhotoStatus::kReadFailed, error);
  outcome.width = outcome.new_width = header->Info().UprightWidth();
  outcome.height = outcome.new_height = header->Info().UprightHeight();
  if (SniffFormat(bytes) != ImageFormat::kJpeg) return NotReversible(outcome, "it is not a JPEG");
  outcome.output_path = target.path;

  std::vector<std::uint8_t> source, jxl;
  if (!SourceJpeg(bytes, settings, source, outcome.note, error)) {
    return Finished(outcome, PhotoStatus::kSaveFailed, error);
  }
  bytes = {};
  const TranscodeResult made = transcode(source, jxl, error);
  if (made == TranscodeResult::kNotReversible) return NotReversible(outcome, error);
  if (made != TranscodeResult::kDone ||
      !StampOutput(
          jxl, ImageFormat::kJxl,
          PhotoStamp(file, settings, outcome.width, outcome.height, outcome.width, outcome.height),
          error)) {
    return Finished(outcome, PhotoStatus::kSaveFailed, error);
  }
  // The file as it will be written, stamp and all, gives the JPEG back, or nothing is written.
  if (!RebuildsExactly(jxl, source, error)) return NotReversible(outcome, error);
  outcome.new_kb = static_cast<double>(jxl.size()) / 1024.0;

  bool create_only = false;
  if (!MayTakeTarget(target, create_only, error)) {
    return Finished(outcome, PhotoStatus::kSaveFailed, error);
  }
  if (settings.m_bDryRun) {
    if (!TargetLooksWritable(photo, settings, target, error)) {
      return Finished(outcome, PhotoStatus::kSaveFailed, error);
    }
    return Finished(outcome, PhotoStatus::kDone);
  }
  const auto folder =
      target.folder ? target.folder : OpenTargetFolder(photo, settings, target, true, error);
  if (!folder) return Finished(outcome, PhotoStatus::kSaveFailed, error);
  const WriteResult write = WriteFileAtomically(*folder, target.name, jxl, file.info, false,
                                                written, nullptr, create_only);
  if (!write.ok) return Finished(outcome, PhotoStatus::kSaveFailed, write.error);
  if (target.replaces_photo && !GiveUpJpeg(photo, file, settings, *folder, target.name, error)) {
    return Finished(outcome, PhotoStatus::kSaveFailed, error);
  }
  return Finished(outcome, PhotoStatus::kDone);
}

}  // namespace shrinkwell
