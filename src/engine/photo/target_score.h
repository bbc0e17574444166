// A file at a perceptual target: the lowest encoder quality whose output scores at least the
// target in SSIMULACRA2 against the image before encoding. Each try makes the whole file and
// scores its decoded image; the search interpolates on the score between the qualities it
// has tried (and steps from the one tried by what a step usually adds, before it has two),
// so that it settles in about three encodes, and it always ends on a quality that meets the
// target next to one that does not (or on quality 1, or on 100 when even that falls short).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/image.h"
#include "photo/size_limit.h"

namespace shrinkwell {

// Makes the whole file at `quality` and scores it; false, with a reason, when that fails.
using ScoredFileAtQuality = std::function<bool(int quality, std::vector<std::uint8_t>& file,
                                               double& score, std::string& error)>;

struct TargetedFile {
  std::vector<std::uint8_t> bytes;  // the file at `quality`
  int quality = 0;
  double score = 0.0;  // its score
  bool met = false;    // false: `bytes` is quality 100's file, which falls short
  int encodes = 0;     // files made on the way
};

inline constexpr int kMinTargetQuality = 1;
inline constexpr int kMaxTargetQuality = 100;

// False only when a file could not be made; `error` says why.
bool SearchTargetQuality(double target, const ScoredFileAtQuality& make, TargetedFile& result,
                         std::string& error);

// Wraps `make` so that each file it makes is decoded and scored against `reduced`, the image
// it encodes.
ScoredFileAtQuality ScoredAgainst(const Image& reduced, const FileAtQuality& make);

}  // namespace shrinkwell
