// The engine's target search run offline on photos' score curves, as score_curve_probe
// prints them ("quality bytes score", a line each, qualities 1 to 100): each try reads the
// curve instead of encoding, so that a change to the search or to its usual curve can be
// tried on every photo and target in a moment (bench/target_quality.py --curves).
//
//   target_search_probe TARGET CURVE...   prints "curve quality encodes score lowest tries", a
//                                         line each; quality 0: none met; lowest: the lowest
//                                         quality that meets (0: none); tries: the qualities
//                                         tried, in order, joined by commas
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "photo/target_score.h"

namespace {

using namespace shrinkwell;

// quality -> score; empty when the file cannot be read.
std::map<int, double> ReadCurve(const char* path) {
  std::map<int, double> scores;
  std::ifstream in(path);
  int quality;
  long bytes;
  double score;
  while (in >> quality >> bytes >> score) scores[quality] = score;
  return scores;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: target_search_probe TARGET CURVE...\n");
    return 2;
  }
  const double target = std::strtod(argv[1], nullptr);
  for (int i = 2; i < argc; ++i) {
    const std::map<int, double> curve = ReadCurve(argv[i]);
    std::string tries;
    const ScoredFileAtQuality read = [&](int quality, std::vector<std::uint8_t>& file,
                                         double& score, std::string& error) {
      const auto found = curve.find(quality);
      if (found == curve.end()) {
        error = "no score at quality " + std::to_string(quality);
        return false;
      }
      tries += (tries.empty() ? "" : ",") + std::to_string(quality);
      file.assign(1, 0);
      score = found->second;
      return true;
    };
    TargetedFile result;
    std::string error;
    if (!SearchTargetQuality(target, read, result, error)) {
      std::fprintf(stderr, "target_search_probe: %s: %s\n", argv[i], error.c_str());
      return 1;
    }
    int lowest = 0;
    for (const auto& [quality, score] : curve) {
      if (score >= target) {
        lowest = quality;
        break;
      }
    }
    std::printf("%s %d %d %.4f %d %s\n", argv[i], result.met ? result.quality : 0, result.encodes,
                result.score, lowest, tries.c_str());
  }
  return 0;
}
