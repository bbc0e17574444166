// Handles one photo: pass it by when an earlier run wrote it or its output is up to date;
// otherwise decode it, pass it by when its larger side is under the threshold, reduce it
// by the scale, and write it where its output goes (see output_target.h), carrying the
// photo's times over, its metadata when it is kept (see image/photo_metadata.h) and the
// output marker in. A dry run does everything but the write.
#pragma once

#include "photo_file.h"
#include "photo_location.h"
#include "photo_outcome.h"
#include "shrink_settings.h"
#include "written_files.h"

namespace shrinkwell {

// The outcome of one photo; the photo itself is never left changed unless the outcome is
// kDone with overwriting. May throw std::bad_alloc; nothing else escapes.
PhotoOutcome ShrinkPhoto(const PhotoLocation& photo, const ShrinkSettings& settings,
                         WrittenFiles& written);

}  // namespace shrinkwell
