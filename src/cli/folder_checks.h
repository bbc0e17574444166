// What the tool learns by looking at the folders of a run: before the walk, whether FOLDER
// can be listed and the output folder written, so that a run that could only fail is
// refused before it decodes a photo; after it, whether FOLDER has subfolders.
#pragma once

#include <string>

namespace shrinkwell::cli {

// Why the walk could not begin at `folder` (absolute), with `as_given` named in the
// message: "no such folder: X" or "cannot open folder X: REASON"; "" when it can.
std::string WhyFolderRefused(const std::string& folder, const std::string& as_given);

// Why no output could be written under `output` (absolute): it, or the nearest folder
// above it that exists, is a file, or is not writable (`writes`: false for a dry run, which
// writes nothing); "" when outputs can be written, or the folder made.
std::string WhyOutputRefused(const std::string& output, bool writes);

// `folder` holds at least one folder, a symbolic link judged by its target as the walk
// judges it.
bool HasSubfolder(const std::string& folder);

}  // namespace shrinkwell::cli
