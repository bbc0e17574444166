#include "photo/target_score.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <iterator>
#include <memory>

#include "image/codec/image_decoder.h"
#include "image/pixels/area_resampler.h"
#include "image/ssimulacra2/ssimulacra2.h"

namespace shrinkwell {
namespace {

// Where each score lands with the engine's JPEG encoder on photographs at half size, by
// the medians over bench photos (bench/target_quality.py): (score, quality), rising.
constexpr double kUsualCurve[][2] = {{30, 5},   {50, 25},  {60, 40},  {66, 50},  {70, 60},
                                     {74.5, 70}, {79.5, 80}, {85.5, 90}, {90, 95}, {95, 99},
                                     {100, 100}};

// The quality that usually reaches `score`, read off the curve between its points (and
// along its ends beyond them).
double UsualQuality(double score) {
  constexpr int kPoints = sizeof(kUsualCurve) / sizeof(kUsualCurve[0]);
  int i = 1;
  while (i < kPoints - 1 && score > kUsualCurve[i][0]) ++i;
  const double* low = kUsualCurve[i - 1];
  const double* high = kUsualCurve[i];
  return low[1] + (score - low[0]) * (high[1] - low[1]) / (high[0] - low[0]);
}

int Clamped(double quality) {
  return std::clamp(static_cast<int>(quality), kMinTargetQuality, kMaxTargetQuality);
}

// The quality where the line through two tries reaches `target`.
double Crossing(double target, int q1, double s1, int q2, double s2) {
  const double slope = (s2 - s1) / (q2 - q1);
  return q1 + (target - s1) / std::max(slope, 0.02);
}

}  // namespace

bool SearchTargetQuality(double target, const ScoredFileAtQuality& make, TargetedFile& result,
                         std::string& error) {
  std::map<int, double> scores;  // every quality tried
  int meets = 0, short_of = 0;   // the least quality known to meet, the most known not to
  std::vector<std::uint8_t> meeting, best_short;
  double meeting_score = 0.0, best_short_score = 0.0;
  result.encodes = 0;
  auto attempt = [&](int quality) {
    std::vector<std::uint8_t> file;
    double score = 0.0;
    if (!make(quality, file, score, error)) return false;
    ++result.encodes;
    scores[quality] = score;
    if (score >= target) {
      meets = quality;
      meeting.swap(file);
      meeting_score = score;
    } else if (quality > short_of) {
      short_of = quality;
      best_short.swap(file);
      best_short_score = score;
    }
    return true;
  };
  // The first try is where the target usually lands; the next ones on one side follow the
  // usual curve moved to pass through the nearest try, until two tries bracket the target.
  if (!attempt(Clamped(std::ceil(UsualQuality(target))))) return false;
  bool bisect = false;
  int last_end = 0;  // the end of the bracket the last try moved: 1 meeting, 2 short
  int last_step = 0;  // the last step taken with every try on one side
  int one_sided = 0;  // and how many
  for (;;) {
    if (meets != 0 && (meets == kMinTargetQuality || meets - short_of == 1)) break;
    if (meets == 0 && short_of == kMaxTargetQuality) break;
    int next;
    if (meets != 0 && short_of != 0) {
      // Bracketed: interpolate, or halve when interpolating keeps moving one end.
      next = bisect ? short_of + (meets - short_of) / 2
                    : static_cast<int>(std::ceil(
                          Crossing(target, short_of, scores[short_of], meets, scores[meets])));
      next = std::clamp(next, short_of + 1, meets - 1);
    } else {
      const int from = meets != 0 ? meets : short_of;
      const double crossing = from + UsualQuality(target) - UsualQuality(scores[from]);
      // Aim at the quality just under the crossing when stepping down, at the one just over
      // it when stepping up: each is the answer's neighbour when the curve holds.
      // A curve unlike the usual one could hold the steps to one quality: from the third
      // step on this side, each is at least twice the one before, so that the target is
      // bracketed in a few.
      int step = meets != 0 ? from - Clamped(std::floor(crossing))
                            : Clamped(std::ceil(crossing)) - from;
      step = std::max({step, 1, one_sided >= 2 ? 2 * last_step : 0});
      last_step = step;
      ++one_sided;
      next = meets != 0 ? std::max(from - step, kMinTargetQuality)
                        : std::min(from + step, kMaxTargetQuality);
    }
    if (!attempt(next)) return false;
    const int end = meets == next ? 1 : 2;
    bisect = meets != 0 && short_of != 0 && end == last_end && !bisect;
    last_end = end;
  }
  result.met = meets != 0;
  result.quality = result.met ? meets : short_of;
  result.score = result.met ? meeting_score : best_short_score;
  result.bytes = result.met ? std::move(meeting) : std::move(best_short);
  return true;
}

ScoredFileAtQuality ScoredAgainst(const Image& reduced, const FileAtQuality& make) {
  auto reference = std::make_shared<const Ssimulacra2Reference>(reduced);
  const int width = reduced.width, height = reduced.height;
  return [reference, width, height, make](int quality, std::vector<std::uint8_t>& file,
                                          double& score, std::string& error) {
    if (!make(quality, file, error)) return false;
    auto decoder = OpenImageDecoder(file, error);
    if (!decoder) return false;
    AreaResampler whole(width, height);  // at 1:1 it copies the rows
    if (!decoder->ReadRows(whole, width, height, error)) return false;
    score = reference->Score(whole.Take());
    return true;
  };
}

}  // namespace shrinkwell
