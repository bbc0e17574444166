#include "photo/earlier_work.h"

namespace shrinkwell {
namespace {

bool RecordsPhotoAsItIs(const OutputStamp& stamp, const struct stat& photo,
                        const ShrinkSettings& settings) {
  return stamp.source_bytes == photo.st_size && stamp.source_mtime_sec == photo.st_mtim.tv_sec &&
         stamp.source_mtime_nsec == photo.st_mtim.tv_nsec &&
         stamp.choices.Effective() == settings.Effective();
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
  // Over the photo, the output is the photo itself: the stamp below tells.
  if (target != nullptr && !target->over_photo) {
    const auto stamp =
        target->folder ? ReadOutputStamp(*target->folder, target->name) : std::nullopt;
    if (stamp && RecordsPhotoAsItIs(*stamp, file.info, settings)) {
      PhotoOutcome outcome =
          Passed(photo, file, PassReason::kUpToDate, stamp->source_width, stamp->source_height);
      outcome.output_path = target->path;
      return outcome;
    }
  }
  if (const auto stamp =
          ReadOutputStamp(file.fd.get(), static_cast<std::uint64_t>(file.info.st_size))) {
    return Passed(photo, file, PassReason::kOurOutput, stamp->output_width, stamp->output_height);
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
