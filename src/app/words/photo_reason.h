// Why a photo failed or was passed by with its work left undone, in the window's words: our
// Chinese around the engine's or the library's own words where they are the reason
// ("Premature end of JPEG file", "Permission denied"), and the choice that would help, named
// only where there is one. The tooltip of the photo's log line and the detail line under the
// log show it.
#pragma once

#include <QString>

#include "photo_outcome.h"
#include "shrink_settings.h"

namespace shrinkwell::app {

// The reason for `outcome` in a run with `settings`, or "" for a photo that was written or
// passed by under the run's own rules (the threshold, an earlier run's output, and the like).
QString PhotoReasonText(const shrinkwell::PhotoOutcome& outcome,
                        const shrinkwell::ShrinkSettings& settings);

}  // namespace shrinkwell::app
