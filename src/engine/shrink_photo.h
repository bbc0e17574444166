// Handles one photo: decode it, pass it by when its larger side is under the threshold,
// otherwise reduce it by the scale, write it beside the photo as "<photo>.small.jpg" or over
// the photo, and carry the photo's times over to the written file.
#pragma once

#include "photo_location.h"
#include "photo_outcome.h"
#include "shrink_settings.h"
#include "written_files.h"

namespace shrinkwell {

// Files larger than this are not read (no photo of kMaxPixels comes near it).
inline constexpr long long kMaxPhotoBytes = 2LL << 30;

// The outcome of one photo; the photo itself is never left changed unless the outcome is
// kDone with overwriting. May throw std::bad_alloc; nothing else escapes.
PhotoOutcome ShrinkPhoto(const PhotoLocation& photo, const ShrinkSettings& settings,
                         WrittenFiles& written);

}  // namespace shrinkwell
