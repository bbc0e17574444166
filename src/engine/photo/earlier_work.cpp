#include "photo/earlier_work.h"

namespace shrinkwell {
namespace {

bool SameSizes(const OutputMarker& marker, const ShrinkSettings& settings) {
  const OutputMarker asked = MarkerOfSizes(settings);
  const bool by_scale = asked.long_side == 0 && asked.fit_width == 0;
  return marker.long_side == asked.long_side && marker.fit_width == asked.fit_width &&
         marker.fit_height == asked.fit_height && marker.max_bytes == asked.max_bytes &&
         marker.max_shrink == asked.max_shrink && (!by_scale || marker.scale == asked.scale);
}

bool RecordsPhotoAsItIs(const OutputMarker& marker, const struct stat& photo,
                        const ShrinkSettings& settings) {
  return marker.source_bytes == photo.st_size && marker.source_mtime_sec == photo.st_mtim.tv_sec &&
         marker.source_mtime_nsec == photo.st_mtim.tv_nsec && SameSizes(marker, settings);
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

OutputMarker MarkerOfSizes(const ShrinkSettings& settings) {
  OutputMarker marker;
  marker.scale = settings.m_fScale;
  marker.long_side = settings.m_nLongSide;
  marker.fit_width = settings.m_nFitWidth;
  marker.fit_height = settings.m_nFitHeight;
  marker.max_bytes = settings.m_nMaxBytes;
  marker.max_shrink = settings.m_nMaxBytes > 0 && settings.m_bMaxSizeShrink;
  return marker;
}

std::optional<PhotoOutcome> PassByEarlierWork(const PhotoLocation& photo, const PhotoFile& file,
                                              const ShrinkSettings& settings,
                                              const OutputTarget* target) {
  // Over the photo, the output is the photo itself: the marker below tells.
  if (target != nullptr && !target->over_photo) {
    const auto marker =
        target->folder ? ReadOutputMarker(*target->folder, target->name) : std::nullopt;
    if (marker && RecordsPhotoAsItIs(*marker, file.info, settings)) {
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

bool IsEarlierWork(const PhotoLocation& photo, const ShrinkSettings& settings) {
  PhotoFile file;
  std::string error;
  if (!OpenPhotoFile(photo, file, error)) return false;
  OutputTarget target;
  const bool has_target = PlanOutputTarget(photo, settings, target, error);
  return PassByEarlierWork(photo, file, settings, has_target ? &target : nullptr).has_value();
}

}  // namespace shrinkwell
