// A file at a perceptual target: a low encoder quality whose output scores at least the
// target in SSIMULACRA2 against the image before encoding. Each try makes the whole file and
// scores its decoded image. The first try is where the target usually lands; from one side
// the next follow the usual curve scaled to the photo's distortion at the nearest try, and
// between two tries that bracket the target they interpolate, so that a photograph settles
// in two or three encodes (bench/target_quality.py). The search ends on a quality that
// meets the target where
//   - the quality below it, or the one two below, falls short (so it is the lowest that
//     meets, or one above it), or
//   - its score is within TargetMargin of the target (a tenth of the way from the target to
//     100: its distortion at most a tenth less than the target allows), or
//   - it is quality 1;
// or on quality 100, when even that falls short.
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
inline constexpr double kTargetMarginShare = 0.1;

// How far above `target` a score may lie for the search to stop there without trying the
// qualities below: kTargetMarginShare of the way to 100 (2 at 80).
double TargetMargin(double target);

// False only when a file could not be made; `error` says why.
bool SearchTargetQuality(double target, const ScoredFileAtQuality& make, TargetedFile& result,
                         std::string& error);

// Wraps `make` so that each file it makes is decoded and scored against `reduced`, the image
// it encodes.
ScoredFileAtQuality ScoredAgainst(const Image& reduced, const FileAtQuality& make);

}  // namespace shrinkwell
