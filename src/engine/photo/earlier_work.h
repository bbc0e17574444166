// Recognises what earlier runs left, so that running again does no harm: a file this
// program wrote is passed by with the sides its stamp gives, and a photo whose output
// carries a stamp recording the photo as it is now (byte size and modification time to the
// nanosecond) and this run's effective choices (OutputChoices::Effective) is passed by as up
// to date: a run that differs in any of them redoes the photo. Neither decodes anything, and an
// up-to-date photo is not read at all.
#pragma once

#include <optional>

#include "image/stamp/output_stamp.h"
#include "photo/output_target.h"
#include "photo/photo_file.h"
#include "photo/photo_location.h"
#include "photo_outcome.h"
#include "shrink_settings.h"

namespace shrinkwell {

// The [PASS] outcome for earlier work (kUpToDate or kOurOutput), or nothing when the photo
// is to be handled. `target` is the photo's output, when it has one.
std::optional<PhotoOutcome> PassByEarlierWork(const PhotoLocation& photo, const PhotoFile& file,
                                              const ShrinkSettings& settings,
                                              const OutputTarget* target);

// Whether the photo is earlier work of the kinds above (this program's output, or a photo
// whose output is up to date), judged as ShrinkPhoto judges it but without a line: for a
// watch, which never wakes for what it wrote itself. False for a photo that cannot be opened.
bool IsEarlierWork(const PhotoLocation& photo, const ShrinkSettings& settings);

}  // namespace shrinkwell
