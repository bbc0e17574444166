#include "photo/size_limit.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "image/codec/image_encoder.h"

namespace shrinkwell {
namespace {

// What a file of a photograph grows by per quality step, roughly, for the first guess.
constexpr double kLogGrowthPerStep = 0.035;
// libwebp's and libheif's own default qualities, which an overwritten photo takes.
constexpr int kWebpLibraryQuality = 75;
constexpr int kHeifLibraryQuality = 50;

}  // namespace

int CeilingQuality(ImageFormat format, const ShrinkSettings& settings, bool chosen_format) {
  if (settings.m_nQuality > 0) return settings.m_nQuality;
  switch (format) {
    case ImageFormat::kWebp:
      return chosen_format ? kWebpDefaultQuality : kWebpLibraryQuality;
    case ImageFormat::kAvif:
      return chosen_format ? kAvifDefaultQuality : kHeifLibraryQuality;
    case ImageFormat::kHeif:
      return kHeifLibraryQuality;
    default:
      return kJpegQuality;
  }
}

bool SearchQuality(int ceiling, std::uint64_t limit, const FileAtQuality& make,
                   LimitedFile& result, std::string& error) {
  const int floor = std::min(ceiling, kMinLimitQuality);
  std::map<int, double> log_size;  // every quality tried
  int fits = 0, too_big = 0;       // the best quality known to fit, the least known not to
  std::vector<std::uint8_t> fitting, smallest;
  auto attempt = [&](int quality) {
    std::vector<std::uint8_t> file;
    if (!make(quality, file, error)) return false;
    log_size[quality] = std::log(static_cast<double>(std::max<std::size_t>(file.size(), 1)));
    if (file.size() <= limit) {
      fits = quality;
      fitting.swap(file);
    } else {
      too_big = quality;
      if (quality == floor) smallest.swap(file);
    }
    return true;
  };
  if (!attempt(ceiling)) return false;
  const double log_limit = std::log(static_cast<double>(limit));
  bool bisect = false;
  int last_end = 0;  // the end of the bracket the last try moved: 1 fitting, 2 too big
  while (fits == 0 ? too_big > floor : too_big - fits > 1) {
    int next;
    if (fits == 0) {
      // Below everything tried: step down by the usual growth, or by what the last two
      // tries showed.
      double growth = kLogGrowthPerStep;
      if (log_size.size() >= 2) {
        const auto low = log_size.begin(), second = std::next(low);
        growth = std::max(0.005, (second->second - low->second) / (second->first - low->first));
      }
      next = too_big - static_cast<int>(std::ceil((log_size[too_big] - log_limit) / growth));
      next = std::clamp(next, floor, too_big - 1);
    } else if (bisect) {
      next = fits + (too_big - fits) / 2;
    } else {
      const double low = log_size[fits], high = log_size[too_big];
      const double share = high > low ? (log_limit - low) / (high - low) : 0.5;
      next = fits + static_cast<int>(std::floor(share * (too_big - fits)));
      next = std::clamp(next, fits + 1, too_big - 1);
    }
    if (!attempt(next)) return false;
    // Interpolation that keeps moving the same end converges slowly: halve next time.
    const int end = fits == next ? 1 : 2;
    bisect = fits != 0 && end == last_end && !bisect;
    last_end = end;
  }
  result.fits = fits != 0;
  result.quality = result.fits ? fits : floor;
  result.bytes = result.fits ? std::move(fitting) : std::move(smallest);
  return true;
}

}  // namespace shrinkwell
