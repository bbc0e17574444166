#include "shrink_photo.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <vector>

#include "atomic_write.h"
#include "earlier_work.h"
#include "image/area_resampler.h"
#include "image/image_decoder.h"
#include "image/image_encoder.h"
#include "image/orientation.h"
#include "image/output_marker.h"
#include "image/photo_metadata.h"
#include "output_target.h"
#include "photo_file.h"
#include "trash.h"

namespace shrinkwell {
namespace {

PhotoOutcome Finish(PhotoOutcome outcome, PhotoStatus status, std::string detail = {}) {
  outcome.status = status;
  outcome.detail = std::move(detail);
  return outcome;
}

// Reads and decodes the photo, fills in its sides and size, and reduces it by the scale,
// upright; with `metadata`, reads the photo's metadata into it once the photo has decoded
// whole, before its bytes are let go. Answers the photo's outcome when it ends here:
// unreadable, under the threshold, a side that would become 0, or metadata that cannot be
// read (the photo is left as it is rather than given an output without it).
std::optional<PhotoOutcome> DecodeAndReduce(const PhotoFile& file, const ShrinkSettings& settings,
                                            PhotoOutcome& outcome, Image& reduced,
                                            PhotoMetadata* metadata) {
  std::string error;
  ByteBuffer bytes;
  if (!ReadPhotoBytes(file, bytes, error)) return Finish(outcome, PhotoStatus::kReadFailed, error);
  auto decoder = OpenImageDecoder(bytes, error);
  if (!decoder) return Finish(outcome, PhotoStatus::kReadFailed, error);

  const ImageInfo image_info = decoder->Info();
  outcome.width = image_info.UprightWidth();
  outcome.height = image_info.UprightHeight();
  outcome.old_kb = static_cast<double>(file.info.st_size) / 1024.0;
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
    if (larger >= settings.m_nSideThreshold) {
      return Finish(outcome, PhotoStatus::kSaveFailed, "a side of the reduced photo is 0");
    }
    outcome.pass_reason = PassReason::kUnderThreshold;
    return Finish(outcome, PhotoStatus::kPassed);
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
  if (metadata != nullptr && !metadata->Read(bytes, error)) {
    return Finish(outcome, PhotoStatus::kSaveFailed, error);
  }
  bytes = {};
  reduced = ApplyOrientation(resampler.Take(), image_info.orientation);
  outcome.new_width = reduced.width;
  outcome.new_height = reduced.height;
  return std::nullopt;
}

// In an output folder, a file already at the target is replaced only when this program
// wrote it. Where there is none, `create_only` asks the write to make sure that none has
// appeared when ours is put in place.
bool MayTakeTarget(const PhotoLocation& photo, const ShrinkSettings& settings,
                   const OutputTarget& target, bool& create_only, std::string& error) {
  create_only = false;
  if (!target.in_output_folder) return true;
  const auto folder = OpenTargetFolder(photo, settings, target, false, error);
  struct stat existing {};
  if (!folder ||
      ::fstatat(folder->fd(), target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
    create_only = true;
    return true;
  }
  if (ReadOutputMarker(*folder, target.name)) return true;
  error = "a file this program did not write is in the way";
  return false;
}

// The bytes of the output file: the encoded image, then the photo's metadata when it is kept
// (`metadata` not null; HEIF and AVIF take it while encoding), then the marker, always last,
// so that nothing placed later can move or hide it.
bool MakeOutputBytes(const Image& reduced, const OutputTarget& target,
                     const ShrinkSettings& settings, const OutputMarker& marker,
                     PhotoMetadata* metadata, std::vector<std::uint8_t>& encoded,
                     std::string& error) {
  // Beside the photo or in an output folder the format was chosen (--format); over the photo
  // it is the photo's own, whose encoder keeps its default quality.
  EncodeSettings encode{.quality = settings.m_nQuality,
                        .max_effort = settings.m_eEffort == EncodeEffort::kMax,
                        .chosen_format = !target.over_photo};
  if (metadata != nullptr) {
    const MetadataTarget fit{target.format, reduced.width, reduced.height, settings.m_bStripGps};
    if (!metadata->Fit(fit, error)) return false;
    encode.metadata = metadata->Embedded();
  }
  if (!EncodeImage(reduced, target.format, encoded, error, encode)) return false;
  if (metadata != nullptr && !metadata->WriteInto(encoded, error)) return false;
  return StampOutputMarker(encoded, target.format, marker, error);
}

OutputMarker MarkerFor(const PhotoOutcome& outcome, const PhotoFile& file, float scale) {
  return OutputMarker{outcome.width,
                      outcome.height,
                      static_cast<std::int64_t>(file.info.st_size),
                      static_cast<std::int64_t>(file.info.st_mtim.tv_sec),
                      static_cast<std::int64_t>(file.info.st_mtim.tv_nsec),
                      scale,
                      outcome.new_width,
                      outcome.new_height};
}

}  // namespace

PhotoOutcome ShrinkPhoto(const PhotoLocation& photo, const ShrinkSettings& settings,
                         WrittenFiles& written) {
  PhotoOutcome outcome;
  outcome.path = photo.path;
  std::string error;
  PhotoFile file;
  if (!OpenPhotoFile(photo, file, error)) return Finish(outcome, PhotoStatus::kReadFailed, error);
  OutputTarget target;
  std::string target_error;
  const bool has_target = PlanOutputTarget(photo, settings, target, target_error);
  if (!settings.m_bReshrink) {
    if (auto passed = PassByEarlierWork(photo, file, settings, has_target ? &target : nullptr)) {
      return *passed;
    }
  }

  Image reduced;
  std::optional<PhotoMetadata> metadata;
  if (settings.m_bKeepMetadata) metadata.emplace();
  PhotoMetadata* kept = metadata ? &*metadata : nullptr;
  if (auto ended = DecodeAndReduce(file, settings, outcome, reduced, kept)) return *ended;
  if (!has_target) return Finish(outcome, PhotoStatus::kSaveFailed, target_error);
  outcome.output_path = target.path;
  bool create_only = false;
  if (!MayTakeTarget(photo, settings, target, create_only, error)) {
    return Finish(outcome, PhotoStatus::kSaveFailed, error);
  }
  std::vector<std::uint8_t> encoded;
  if (!MakeOutputBytes(reduced, target, settings, MarkerFor(outcome, file, settings.m_fScale), kept,
                       encoded, error)) {
    return Finish(outcome, PhotoStatus::kSaveFailed, error);
  }
  reduced = {};

  if (settings.m_bSkipLarger && encoded.size() >= static_cast<std::uint64_t>(file.info.st_size)) {
    outcome.pass_reason = PassReason::kNotSmaller;
    outcome.new_width = outcome.new_height = 0;
    outcome.output_path.clear();  // nothing is written
    return Finish(outcome, PhotoStatus::kPassed);
  }
  if (settings.m_bDryRun) {
    if (!TargetLooksWritable(photo, settings, target, error)) {
      return Finish(outcome, PhotoStatus::kSaveFailed, error);
    }
    outcome.new_kb = static_cast<double>(encoded.size()) / 1024.0;
    return Finish(outcome, PhotoStatus::kDone);
  }
  const auto folder = OpenTargetFolder(photo, settings, target, true, error);
  if (!folder) return Finish(outcome, PhotoStatus::kSaveFailed, error);
  // Over the photo with the Trash chosen, the original goes there before it is replaced.
  TrashStep trash(UserTrashPlaces());
  const bool trashing = target.over_photo && settings.m_bTrash;
  const WriteResult write =
      WriteFileAtomically(*folder, target.name, encoded, file.info, target.over_photo, written,
                          trashing ? &trash : nullptr, create_only);
  if (!write.ok) return Finish(outcome, PhotoStatus::kSaveFailed, write.error);
  outcome.new_kb = static_cast<double>(write.size) / 1024.0;
  return Finish(outcome, PhotoStatus::kDone);
}

}  // namespace shrinkwell
