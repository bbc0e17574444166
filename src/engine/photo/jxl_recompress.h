// --lossless-jxl for one photo, once it is claimed: a JPEG becomes a JPEG XL file holding its
// exact bytes (without its location with --strip-gps), stamped, and rebuilt to a JPEG in
// memory and compared byte for byte with the JPEG it was made from before it is written or
// the photo given up. Any difference, any failure, a JPEG that is not reversible or a photo
// that is no JPEG passes the photo by (kNotReversible, the reason in `detail`) or fails it,
// and leaves it as it was.
//
// Over the photo the file goes beside it as "IMG_1.jxl" (the photo's times and mode kept),
// put in place whole before the JPEG is removed or moved to the Trash: a process killed at
// any moment leaves the JPEG, or the verified JPEG XL file, or both (a later run then does
// the photo again and replaces its own file).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "fs/written_files.h"
#include "image/codec/jxl_transcode.h"
#include "photo/output_target.h"
#include "photo/photo_file.h"
#include "photo/photo_location.h"
#include "photo_outcome.h"
#include "shrink_settings.h"

namespace shrinkwell {

// The step that makes the JPEG XL file from the JPEG: TranscodeJpegToJxl, or a test's.
using JxlTranscoder = std::function<TranscodeResult(std::span<const std::uint8_t> jpeg,
                                                    std::vector<std::uint8_t>& jxl,
                                                    std::string& error)>;

// Whether `jxl` rebuilds exactly `jpeg`; false, with what differs, otherwise.
bool RebuildsExactly(std::span<const std::uint8_t> jxl, std::span<const std::uint8_t> jpeg,
                     std::string& error);

// The photo's outcome (`outcome` holds its path). `target` was planned for the settings.
PhotoOutcome RecompressJpeg(const PhotoLocation& photo, const PhotoFile& file,
                            const ShrinkSettings& settings, const OutputTarget& target,
                            WrittenFiles& written, PhotoOutcome outcome,
                            const JxlTranscoder& transcode = TranscodeJpegToJxl);

}  // namespace shrinkwell
