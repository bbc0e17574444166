// A photo that is not reduced (under the threshold, or within the sides asked for) is put
// into the output folder all the same, so that the folder holds the whole tree: its pixels
// unchanged, under its own name and format, with the stamp so that a later run passes it by.
// Its camera information follows the run's rule: kept with --keep-metadata (the file's own
// bytes), else removed without re-encoding where the format allows it (JPEG: the APP1
// segments, EXIF and XMP, and APP13, IPTC; PNG: eXIf, tEXt, zTXt and iTXt chunks), left as it
// is for BMP, which holds none, and re-encoded from the decoded pixels in the photo's own
// format at the run's quality for WebP, TIFF, HEIF and AVIF. A GIF has no place for the
// stamp and is not copied.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fs/written_files.h"
#include "photo/output_target.h"
#include "photo/photo_file.h"
#include "photo/photo_location.h"
#include "photo_outcome.h"
#include "shrink_settings.h"

namespace shrinkwell {

// Whether the run copies the photos it does not reduce: an output folder, without
// --reduced-only.
bool CopiesUnreduced(const ShrinkSettings& settings);

// Where a copy of the photo goes: beside `planned` (the photo's output when reduced), under
// the photo's own name.
OutputTarget CopyTargetOf(const OutputTarget& planned, const PhotoLocation& photo);

// Removes the camera information of a JPEG or PNG file in place, without touching the
// coded picture; false (and `bytes` unchanged) for any other format or a file whose structure
// it cannot follow.
bool StripCameraInformation(std::vector<std::uint8_t>& bytes, ImageFormat format);

// Copies the photo (`bytes`, read whole) into the output folder; `passed` is its outcome
// as passed by for not being reduced. Gives kPassed with PassReason::kCopied and the copy's
// path, or the failure; `passed` unchanged for a format that cannot be copied.
PhotoOutcome CopyUnreduced(const PhotoLocation& photo, const ShrinkSettings& settings,
                           const PhotoFile& file, const OutputTarget& planned,
                           std::span<const std::uint8_t> bytes, PhotoOutcome passed,
                           WrittenFiles& written);

}  // namespace shrinkwell
