#include "photo/earlier_work.h"

#include <vector>

#include "photo/photo_copy.h"

namespace shrinkwell {
namespace {

bool RecordsPhotoAsItIs(const OutputStamp& stamp, const struct stat& photo,
                        const ShrinkSettings& settings) {
  return stamp.source_bytes == photo.st_size && stamp.source_mtime_sec == photo.st_mtim.tv_sec &&
         stamp.source_mtime_nsec == photo.st_mtim.tv_nsec &&
         MakesSameOutput(stamp.choices, stamp.sizes_only, settings);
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
  // Over the photo, the output is the photo itself: the stamp below tells. In an output
  // folder, a photo not reduced has its copy under its own name (photo/photo_copy.h).
  if (target != nullptr && !target->over_photo && target->folder) {
    std::vector<OutputTarget> outputs{*target};
    if (CopiesUnreduced(settings) && target->name != photo.name) {
      outputs.push_back(CopyTargetOf(*target, photo));
    }
    for (const OutputTarget& output : outputs) {
      const auto stamp = ReadOutputStamp(*output.folder, output.name);
      if (stamp && RecordsPhotoAsItIs(*stamp, file.info, settings)) {
        PhotoOutcome outcome =
            Passed(photo, file, PassReason::kUpToDate, stamp->source_width, stamp->source_height);
        outcome.output_path = output.path;
        return outcome;
      }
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
