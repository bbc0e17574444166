// The window's words for choices that cannot go together (ChoiceConflict), naming the
// window's own fields and check boxes.
#pragma once

#include <QString>

#include "shrink_settings.h"

namespace shrinkwell::app {

QString ConflictText(shrinkwell::ChoiceConflict conflict);

}  // namespace shrinkwell::app
