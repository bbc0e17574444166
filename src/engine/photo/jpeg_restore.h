// --restore-jpeg for one photo, once it is claimed: a JPEG XL file that --lossless-jxl wrote
// (its stamp says so) gives back its JPEG byte for byte, named "IMG_1.jpg" for "IMG_1.jxl"
// and "IMG_1.jpg" for "IMG_1.jpg.jxl", with the times the JPEG had when it was kept (its
// stamp's). The JPEG is written whole and flushed to disk before the JPEG XL file is removed;
// a JPEG already there with the same bytes is kept and only the JPEG XL file goes, any other
// file there is never replaced. Any other JPEG XL file is passed by (kNotReversible).
#pragma once

#include <string>

#include "fs/written_files.h"
#include "photo/photo_file.h"
#include "photo/photo_location.h"
#include "photo_outcome.h"
#include "shrink_settings.h"

namespace shrinkwell {

// The name the JPEG a JPEG XL file holds goes back under.
std::string RestoredJpegName(const std::string& jxl_name);

PhotoOutcome RestoreJpeg(const PhotoLocation& photo, const PhotoFile& file,
                         const ShrinkSettings& settings, WrittenFiles& written,
                         PhotoOutcome outcome);

}  // namespace shrinkwell
