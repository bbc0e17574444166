#include "image/ssimulacra2/ssimulacra2.h"

#include "image/ssimulacra2/vector_unit.h"

#include <algorithm>
#include <cmath>

namespace shrinkwell {
namespace {

constexpr int kScales = 6;
// The smallest side a scale is taken at.
constexpr int kMinSide = 8;
// SSIM's constant for the structure term; the luminance term has none here.
constexpr float kC2 = 0.0009f;

// The published weights, in the order channel (X, Y, B), scale, norm (1, 4), feature (SSIM,
// artifact, detail lost). Fewer than six scales take the first weights in this order.
constexpr double kWeights[108] = {
    0.0, 0.0007376606707406586, 0.0, 0.0, 0.0007793481682867309, 0.0,
    0.0, 0.0004371155730107379, 0.0, 1.1041726426657346, 0.00066284834129271,
    0.00015231632783718752, 0.0, 0.0016406437456599754, 0.0, 1.8422455520539298,
    11.441172603757666, 0.0, 0.0007989109436015163, 0.000176816438078653, 0.0,
    1.8787594979546387, 10.94906990605142, 0.0, 0.0007289346991508072,
    0.9677937080626833, 0.0, 0.00014003424285435884, 0.9981766977854967,
    0.00031949755934435053, 0.0004550992113792063, 0.0, 0.0,
    0.0013648766163243398, 0.0, 0.0, 0.0, 0.0, 0.0, 7.466890328078848, 0.0,
    17.445833984131262, 0.0006235601634041466, 0.0, 0.0, 6.683678146179332,
    0.00037724407979611296, 1.027889937768264, 225.20515300849274, 0.0, 0.0,
    19.213238186143016, 0.0011401524586618361, 0.001237755635509985,
    176.39317598450694, 0.0, 0.0, 24.43300999870476, 0.28520802612117757,
    0.0004485436923833408, 0.0, 0.0, 0.0, 34.77906344483772, 44.835625328877896,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0008680556573291698, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0005313191874358747, 0.0, 0.00016533814161379112, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0004179171803251336, 0.0017290828234722833, 0.0,
    0.0020827005846636437, 0.0, 0.0, 8.826982764996862, 23.19243343998926, 0.0,
    95.1080498811086, 0.9863978034400682, 0.9834382792465353,
    0.0012286405048278493, 171.2667255897307, 0.9807858872435379, 0.0, 0.0, 0.0,
    0.0005130064588990679, 0.0, 0.00010854057858411537};

// One channel at one scale: 1- and 4-norms of the SSIM error, of the artifacts and of the
// detail lost.
struct ChannelNorms {
  double ssim[2];
  double artifact[2];
  double detail_lost[2];
};

// The scratch one scoring thread reuses from photo to photo.
struct Scratch {
  FloatPlane rows, mean, square_mean, cross_mean;
  Planes3 xyb;
};

ChannelNorms Norms(const FloatPlane& x1, const FloatPlane& mean1, const FloatPlane& square1,
                   const FloatPlane& x2, Scratch& scratch) {
  GaussianBlur(x2, nullptr, scratch.rows, scratch.mean);
  GaussianBlur(x2, &x2, scratch.rows, scratch.square_mean);
  GaussianBlur(x1, &x2, scratch.rows, scratch.cross_mean);
  // Summed in kLanes lanes across each row, then into doubles row by row, so that the loop
  // vectorises without reordering any one sum.
  constexpr int kLanes = 8;
  double sums[6] = {};
  RunVectorised([&] {
    for (int y = 0; y < x1.height; ++y) {
      const float* o = x1.Row(y);
      const float* d = x2.Row(y);
      const float* mu1 = mean1.Row(y);
      const float* mu2 = scratch.mean.Row(y);
      const float* s11 = square1.Row(y);
      const float* s22 = scratch.square_mean.Row(y);
      const float* s12 = scratch.cross_mean.Row(y);
      float lanes[6][kLanes] = {};
      auto add = [&](int x, int l) {
        const float mean_diff = mu1[x] - mu2[x];
        const float num_m = 1.0f - mean_diff * mean_diff;
        const float num_s = 2.0f * (s12[x] - mu1[x] * mu2[x]) + kC2;
        const float denom_s = (s11[x] - mu1[x] * mu1[x]) + (s22[x] - mu2[x] * mu2[x]) + kC2;
        const float error = std::max(1.0f - num_m * num_s / denom_s, 0.0f);
        const float error2 = error * error;
        lanes[0][l] += error;
        lanes[1][l] += error2 * error2;
        // Above 0: the distorted image has an edge here that the original has not.
        const float edge =
            (1.0f + std::fabs(d[x] - mu2[x])) / (1.0f + std::fabs(o[x] - mu1[x])) - 1.0f;
        const float artifact = std::max(edge, 0.0f), lost = std::max(-edge, 0.0f);
        const float artifact2 = artifact * artifact, lost2 = lost * lost;
        lanes[2][l] += artifact;
        lanes[3][l] += artifact2 * artifact2;
        lanes[4][l] += lost;
        lanes[5][l] += lost2 * lost2;
      };
      int x = 0;
      for (; x + kLanes <= x1.width; x += kLanes)
        for (int l = 0; l < kLanes; ++l) add(x + l, l);
      for (; x < x1.width; ++x) add(x, 0);
      for (int i = 0; i < 6; ++i)
        for (int l = 0; l < kLanes; ++l) sums[i] += lanes[i][l];
    }
  });
  const double per_pixel = 1.0 / (static_cast<double>(x1.width) * x1.height);
  auto four_norm = [per_pixel](double sum) { return std::sqrt(std::sqrt(sum * per_pixel)); };
  return {{sums[0] * per_pixel, four_norm(sums[1])},
          {sums[2] * per_pixel, four_norm(sums[3])},
          {sums[4] * per_pixel, four_norm(sums[5])}};
}

// The weighted norms mapped onto the score.
double ScoreOf(const std::vector<std::array<ChannelNorms, 3>>& scales) {
  double sum = 0.0;
  int i = 0;
  for (int c = 0; c < 3; ++c) {
    for (const auto& scale : scales) {
      for (int n = 0; n < 2; ++n) {
        sum += kWeights[i++] * std::fabs(scale[c].ssim[n]);
        sum += kWeights[i++] * std::fabs(scale[c].artifact[n]);
        sum += kWeights[i++] * std::fabs(scale[c].detail_lost[n]);
      }
    }
  }
  sum *= 0.9562382616834844;
  sum = 2.326765642916932 * sum - 0.020884521182843837 * sum * sum +
        6.248496625763138e-05 * sum * sum * sum;
  return sum > 0.0 ? 100.0 - 10.0 * std::pow(sum, 0.6276336467831387) : 100.0;
}

// Visits the scales of an image's linear planes, halving from the second on, while the
// sides reach kMinSide.
template <typename Visit>
void ForEachScale(Planes3 linear, Visit visit) {
  for (int scale = 0; scale < kScales; ++scale) {
    if (linear[0].width < kMinSide || linear[0].height < kMinSide) break;
    if (scale > 0) linear = HalvedPlanes(linear);
    visit(scale, linear);
  }
}

}  // namespace

Ssimulacra2Reference::Ssimulacra2Reference(const Image& original)
    : width_(original.width), height_(original.height) {
  ForEachScale(LinearPlanes(original), [this](int, const Planes3& linear) {
    Scale& scale = scales_.emplace_back();
    ToPositiveXyb(linear, scale.xyb);
    FloatPlane rows;
    for (int c = 0; c < 3; ++c) {
      GaussianBlur(scale.xyb[c], nullptr, rows, scale.mean[c]);
      GaussianBlur(scale.xyb[c], &scale.xyb[c], rows, scale.square_mean[c]);
    }
  });
}

double Ssimulacra2Reference::Score(const Image& distorted) const {
  if (distorted.width != width_ || distorted.height != height_) return -1000.0;
  thread_local Scratch scratch;
  std::vector<std::array<ChannelNorms, 3>> norms;
  ForEachScale(LinearPlanes(distorted), [&](int index, const Planes3& linear) {
    const Scale& scale = scales_[static_cast<std::size_t>(index)];
    ToPositiveXyb(linear, scratch.xyb);
    auto& channels = norms.emplace_back();
    for (int c = 0; c < 3; ++c) {
      channels[c] = Norms(scale.xyb[c], scale.mean[c], scale.square_mean[c], scratch.xyb[c],
                          scratch);
    }
  });
  return ScoreOf(norms);
}

std::uint64_t Ssimulacra2Memory(std::uint64_t pixels) {
  constexpr std::uint64_t kReference = 48, kScore = 15 + 12 + 16;
  return pixels * (kReference + kScore);
}

double Ssimulacra2(const Image& original, const Image& distorted) {
  return Ssimulacra2Reference(original).Score(distorted);
}

}  // namespace shrinkwell
