// The tool's words for choices that cannot go together (ChoiceConflict), each naming the
// options that set them.
#pragma once

#include <string>

#include "shrink_settings.h"

namespace shrinkwell::cli {

std::string ConflictWords(ChoiceConflict conflict);

}  // namespace shrinkwell::cli
