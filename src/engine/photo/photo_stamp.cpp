#include "photo/photo_stamp.h"

namespace shrinkwell {

OutputStamp PhotoStamp(const PhotoFile& file, const ShrinkSettings& settings, int width, int height,
                       int output_width, int output_height) {
  return OutputStamp{.source_width = width,
                     .source_height = height,
                     .source_bytes = static_cast<std::int64_t>(file.info.st_size),
                     .source_mtime_sec = static_cast<std::int64_t>(file.info.st_mtim.tv_sec),
                     .source_mtime_nsec = static_cast<std::int64_t>(file.info.st_mtim.tv_nsec),
                     .choices = settings.Recorded(),
                     .output_width = output_width,
                     .output_height = output_height};
}

}  // namespace shrinkwell
