// Handles one photo: pass it by when an earlier run wrote it or its output is up to date;
// otherwise decode it, pass it by when its larger side is under the threshold, reduce it
// by the scale, and write it where its output goes (see output_target.h), carrying the
// photo's times over, its metadata when it is kept (see image/metadata/photo_metadata.h) and the
// output marker in. A dry run does everything but the write.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "fs/written_files.h"
#include "photo/photo_file.h"
#include "photo/photo_location.h"
#include "photo_outcome.h"
#include "shrink_settings.h"

namespace shrinkwell {

// The outcome of one photo; the photo itself is never left changed unless the outcome is
// kDone with overwriting. Nothing escapes: what throws (running out of memory may) fails the
// photo, as unreadable until it is reduced and as unsaved after. `stop` (empty: never) is
// asked during the encode where the codec allows it; when it asks, the encode is abandoned
// and the outcome is marked abandoned, with nothing written (PhotoOutcome::abandoned).
PhotoOutcome ShrinkPhoto(const PhotoLocation& photo, const ShrinkSettings& settings,
                         WrittenFiles& written, const std::function<bool()>& stop = {});

// A look before the run: the photo's way as ShrinkPhoto takes it with `settings` (the same
// claim, passes, decode, reduction, encoder, size limit, metadata and stamp), ending with the
// bytes its output would hold instead of writing them. Nothing is written, whatever
// m_bDryRun says. `output` is empty unless the outcome is kDone; the outcome's new_kb is the
// size of `output`.
struct PhotoPreview {
  PhotoOutcome outcome;
  std::vector<std::uint8_t> output;
};
PhotoPreview PreviewPhoto(const PhotoLocation& photo, const ShrinkSettings& settings,
                          const std::function<bool()>& stop = {});

}  // namespace shrinkwell
