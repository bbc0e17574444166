// The stamp an output carries about the photo it was made of: the photo as it was opened
// (its upright sides, byte size and modification time to the nanosecond), the run's choices,
// and the output's sides. One place, so that every kind of output records the same.
#pragma once

#include "image/stamp/output_stamp.h"
#include "photo/photo_file.h"
#include "shrink_settings.h"

namespace shrinkwell {

OutputStamp PhotoStamp(const PhotoFile& file, const ShrinkSettings& settings, int width, int height,
                       int output_width, int output_height);

}  // namespace shrinkwell
