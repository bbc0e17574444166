// SSIMULACRA2, the perceptual score of a distorted image against its original (Sneyers,
// 2022-2023): 100 for identical images, about 90 where a difference cannot be seen at 1:1,
// 70 high quality, 50 medium, 30 low, and below 0 for very poor. It is the multi-scale
// SSIM of the images in XYB, with two asymmetric edge maps beside it (edges the original
// does not have: ringing and blocking; edges it has that are gone: blur), each taken at six
// scales from 1:1 to 1:32 in 1- and 4-norms, weighted by the metric's published weights and
// mapped onto the score.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image.h"
#include "image/ssimulacra2/xyb_pyramid.h"

namespace shrinkwell {

// An original made ready to score many distortions of it: what the score needs of the
// original alone (its XYB scales, their local means and variances) is computed once.
class Ssimulacra2Reference {
 public:
  explicit Ssimulacra2Reference(const Image& original);

  // The score of `distorted`. Of another size than the original it answers -1000, a score
  // no target accepts.
  double Score(const Image& distorted) const;

 private:
  struct Scale {
    Planes3 xyb, mean, square_mean;  // the original's, per channel
  };
  int width_, height_;
  std::vector<Scale> scales_;
};

// What an Ssimulacra2Reference of an image of `pixels` pixels holds, with what one Score of
// it holds at its peak beside the distorted image: the reference's nine planes of floats at
// each scale (36 bytes a pixel, over scales that add up to less than 4/3 of the first), and
// the score's linear planes with the next scale halved from them (15), its XYB (12) and its
// blurs (16).
std::uint64_t Ssimulacra2Memory(std::uint64_t pixels);

// One score, for a single comparison.
double Ssimulacra2(const Image& original, const Image& distorted);

}  // namespace shrinkwell
