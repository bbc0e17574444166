// A file within a size limit: the largest encoder quality, from a ceiling down to
// kMinLimitQuality, whose whole file (image, metadata, marker and carried parts) is at most the
// limit. Each try encodes the reduced pixels only; the search interpolates on the logarithm of
// the size between the qualities it has tried, so that it usually settles in three or four
// encodes, and it always ends on a quality that fits next to one that does not (or on the
// ceiling, or on the floor when nothing fits).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/image.h"
#include "shrink_settings.h"

namespace shrinkwell {

// Makes the whole output file at `quality`; false, with a reason, when that fails.
using FileAtQuality =
    std::function<bool(int quality, std::vector<std::uint8_t>& file, std::string& error)>;

struct LimitedFile {
  std::vector<std::uint8_t> bytes;  // the file at `quality`
  int quality = 0;
  bool fits = false;  // false: `bytes` is the floor's file, the smallest there is
};

// False only when a file could not be made; `error` says why.
bool SearchQuality(int ceiling, std::uint64_t limit, const FileAtQuality& make,
                   LimitedFile& result, std::string& error);

// The quality an output of `format` takes without a limit, which is where the search starts:
// the one asked for, or the format's default (as chosen for an output beside the photo, or
// its encoding library's own over the photo).
int CeilingQuality(ImageFormat format, const ShrinkSettings& settings, bool chosen_format);

}  // namespace shrinkwell
