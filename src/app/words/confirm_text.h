// The text of the box that asks before a run: the described question and warnings, those
// that hold for this run only, then one short line each on what the run will do: where the
// results go, how photos are reduced, the subfolders, the format and quality, and the camera
// information.
#pragma once

#include <QString>

#include "shrink_settings.h"

namespace shrinkwell::app {

QString ConfirmStartText(const shrinkwell::ShrinkSettings& settings);

// Whether the run replaces the originals for good (over them, without the Trash): the box
// then carries the warning icon as well as its line.
bool ConfirmReplacesForGood(const shrinkwell::ShrinkSettings& settings);

}  // namespace shrinkwell::app
