#include "photo/earlier_work.h"

#include "image/marker/output_marker.h"

namespace shrinkwell {
namespace {

bool RecordsPhotoAsItIs(const OutputMarker& marker, const struct stat& photo, float scale) {
  return marker.source_bytes == photo.st_size && marker.source_mtime_sec == photo.st_mtim.tv_sec &&
         marker.source_mtime_nsec == photo.st_mtim.tv_nsec && marker.scale == scale;
}

PhotoOutcome Passed(const PhotoLocation& photo, const PhotoFile& file, PassReason reason, int width,
                    int height) {
  PhotoOutcome outcome;
  outcome.status = PhotoStatus::kPassed;
  outcome.pass_reason = reason;
  outcome.path = photo.path;
  outcome.width = width;
  outcome.height = height;
  outcome.old_kb = static_cast<double>(file.info.st_size) / 1024.0;
  return outcome;
}

}  // namespace

std::optional<PhotoOutcome> PassByEarlierWork(const PhotoLocation& photo, const PhotoFile& file,
                                              const ShrinkSettings& settings,
                                              const OutputTarget* target) {
  // Over the photo, the output is the photo itself: the marker below tells.
  if (target != nullptr && !target->over_photo) {
    const auto marker =
        target->folder ? ReadOutputMarker(*target->folder, target->name) : std::nullopt;
    if (marker && RecordsPhotoAsItIs(*marker, file.info, settings.m_fScale)) {
      PhotoOutcome outcome =
          Passed(photo, file, PassReason::kUpToDate, marker->source_width, marker->source_height);
      outcome.output_path = target->path;
      return outcome;
    }
  }
  if (const auto marker =
          ReadOutputMarker(file.fd.get(), static_cast<std::uint64_t>(file.info.st_size))) {
    return Passed(photo, file, PassReason::kOurOutput, marker->output_width, marker->output_height);
  }
  return std::nullopt;
}

}  // namespace shrinkwell
