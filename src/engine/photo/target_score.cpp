#include "photo/target_score.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "image/codec/image_decoder.h"
#include "image/pixels/area_resampler.h"
#include "image/ssimulacra2/ssimulacra2.h"

namespace shrinkwell {
namespace {

// Where each score lands with the engine's JPEG encoder on photographs: (score, quality),
// rising; at each quality the median score over the bench photos at scales 0.5 and 1
// (bench/target_quality.py --curves), closer together from 70 to 82, where the chroma table
// and the dead zones change and the scores climb fastest.
constexpr double kUsualCurve[][2] = {
    {-53.3, 5}, {-14.9, 10}, {29.6, 20}, {41.2, 25}, {48.7, 30}, {58.5, 40}, {64.8, 50},
    {69.7, 60}, {71.3, 65},  {73.5, 70}, {74.4, 72}, {76.1, 73}, {78.2, 75}, {78.9, 77},
    {79.5, 78}, {80.8, 80},  {81.4, 81}, {82.3, 82}, {85.2, 85}, {87.4, 88}, {88.2, 90},
    {89.2, 92}, {90.7, 94},  {91.9, 96}, {93, 98},   {93.1, 100}};
constexpr int kCurvePoints = sizeof(kUsualCurve) / sizeof(kUsualCurve[0]);

// The usual curve read between its points (and along its ends beyond them), from column
// `from` to the other: 0 score to quality, 1 quality to score.
double ReadCurve(double value, int from) {
  const int to = 1 - from;
  int i = 1;
  while (i < kCurvePoints - 1 && value > kUsualCurve[i][from]) ++i;
  const double* low = kUsualCurve[i - 1];
  const double* high = kUsualCurve[i];
  return low[to] + (value - low[from]) * (high[to] - low[to]) / (high[from] - low[from]);
}
double UsualQuality(double score) { return ReadCurve(score, 0); }
double UsualScore(double quality) { return ReadCurve(quality, 1); }

// A photo's distortion (100 − score) is about the usual one times a factor of its own: the
// quality that reaches `aim` when the factor is the one measured at `quality`.
double PredictedQuality(double aim, int quality, double score) {
  const double factor = (100.0 - score) / std::max(100.0 - UsualScore(quality), 0.1);
  return UsualQuality(100.0 - (100.0 - aim) / std::max(factor, 0.01));
}

// The scale interpolation works on: the distortion's logarithm, along which a photo's
// curve runs straighter than along the score.
double Straightened(double score) { return -std::log(std::max(100.0 - score, 0.01)); }

// A bracket wider than this is halved when interpolating moved the same end twice.
constexpr int kBisectWidth = 8;

int Clamped(long quality) {
  return static_cast<int>(std::clamp<long>(quality, kMinTargetQuality, kMaxTargetQuality));
}

}  // namespace

double TargetMargin(double target) { return kTargetMarginShare * (100.0 - target); }

bool SearchTargetQuality(double target, const ScoredFileAtQuality& make, TargetedFile& result,
                         std::string& error) {
  // Aimed into the margin, so that a try lands inside it as often as beside it.
  const double aim = target + TargetMargin(target) / 2;
  std::map<int, double> scores;  // every quality tried
  // The last try that met (the least: every try lies between these two) and the most
  // that fell short; 0: none yet.
  int meets = 0, short_of = 0;
  std::vector<std::uint8_t> meeting, best_short;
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
    } else {
      short_of = quality;
      best_short.swap(file);
    }
    return true;
  };
  auto settled = [&] {
    if (meets == 0) return short_of == kMaxTargetQuality;
    return meets == kMinTargetQuality || scores[meets] < target + TargetMargin(target) ||
           (short_of != 0 && meets - short_of <= 2);
  };
  if (!attempt(Clamped(std::lround(UsualQuality(aim))))) return false;
  bool bisect = false;
  int last_end = 0;    // the end of the bracket the last try moved: 1 meeting, 2 short
  int last_step = 0;   // the last step taken with every try on one side
  int one_sided = 0;   // and how many
  int previous = 0;    // the try that step was taken from
  while (!settled()) {
    int next;
    if (meets != 0 && short_of != 0) {
      // Bracketed: interpolate, or halve a wide bracket when interpolating moved the same
      // end twice (a curve with a step in it).
      const double low = Straightened(scores[short_of]), high = Straightened(scores[meets]);
      const double slope = (high - low) / (meets - short_of);
      next = bisect || slope <= 0
                 ? short_of + (meets - short_of) / 2
                 : static_cast<int>(std::lround(short_of + (Straightened(aim) - low) / slope));
      // Two in from either end while the bracket is four wide or more: a try there settles
      // the search on one side as one next to the end would, and takes twice as much off
      // the bracket on the other.
      const int inset = meets - short_of >= 4 ? 2 : 1;
      next = std::clamp(next, short_of + inset, meets - inset);
    } else {
      // One side: follow the usual curve scaled to pass through the nearest try; once
      // two tries lie on this side and the curve rose between them but flatter than that,
      // the line through them, up to twice as far (one that did not rise is a dip, and
      // says nothing of the way on). From the third step on each is at least twice the
      // one before, so that no curve holds the search on one side for long.
      const int from = meets != 0 ? meets : short_of;
      const double predicted = PredictedQuality(aim, from, scores[from]);
      long step = std::lround(meets != 0 ? from - predicted : predicted - from);
      if (previous != 0) {
        const double slope =
            (Straightened(scores[from]) - Straightened(scores[previous])) / (from - previous);
        if (slope > 0) {
          const double along = std::fabs((Straightened(aim) - Straightened(scores[from])) / slope);
          step =
              std::max(step, std::min(std::lround(std::min(along, 100.0)), 2 * std::max(step, 1L)));
        }
      }
      previous = from;
      step = std::max({step, 1L, one_sided >= 2 ? 2L * last_step : 0L});
      last_step = step;
      ++one_sided;
      next = Clamped(meets != 0 ? from - step : from + step);
    }
    if (!attempt(next)) return false;
    const int end = meets == next ? 1 : 2;
    bisect = meets != 0 && short_of != 0 && end == last_end && !bisect &&
             meets - short_of > kBisectWidth;
    last_end = end;
  }
  result.met = meets != 0;
  result.quality = result.met ? meets : short_of;
  result.score = scores[result.quality];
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
