// The undo of one photo of a run: its original put back from the Trash, or its output
// removed, only where what stands there now is exactly what the run wrote.
//
// Restoring moves the Trash entry's file back over the run's output in one rename (where
// the Trash is on the photo's volume, as it is whenever the run could link the original
// there), so that a process killed at any moment leaves the original in the Trash or in its
// place, never neither; across volumes it is copied whole under a temporary name with its
// times and renamed into place, and taken out of the Trash only then. The entry's .trashinfo
// (and, after a copy, its file) is removed afterwards, once what was moved is on disk
// (FinishRestores): a restore that a kill interrupted there is finished by the next undo,
// which finds the original in its place by its identity.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fs/dir_handle.h"
#include "undo/undo_entry.h"
#include "undo/undo_places.h"

namespace shrinkwell {

// What is left of a restore once the original is in place: its Trash entry's .trashinfo,
// and after a copy its file, to be removed once the folder it went to is on disk.
struct PendingRestore {
  std::shared_ptr<const DirHandle> folder;  // where the original now is
  const OpenTrash* trash = nullptr;
  std::string entry;
  bool remove_file = false;
};

// A folder the run made for an output, and the root it lies beneath.
struct MadeFolder {
  std::string root;
  std::string path;
};

// Undoes `entry` (with `dry_run`, only judges it). A restore adds its remainder to `pending`.
// An output removed whose folders the run made adds them to `made_folders`.
UndoStep UndoPhoto(const UndoEntry& entry, bool dry_run, UndoPlaces& places,
                   std::vector<PendingRestore>& pending, std::vector<MadeFolder>& made_folders);

// Removes the folders in `made_folders` that are empty, innermost first; one that holds
// anything (another output, a file of the user's) stays. Beneath its root a folder is
// reached without links; the root and folders above it are the user's own path.
void RemoveEmptyFolders(std::vector<MadeFolder> made_folders, UndoPlaces& places);

// Puts what `pending` moved on disk, then removes the Trash entries' remainders. Answers
// false, with `error`, when one could not be removed (the original is in place all the same).
bool FinishRestores(std::vector<PendingRestore>& pending, std::string& error);

}  // namespace shrinkwell
