#include "image/jpeg_extras/following_picture.h"

#include <algorithm>

#include "image/codec/image_decoder.h"
#include "image/pixels/area_resampler.h"
#include "image/pixels/orientation.h"

namespace shrinkwell {

bool ReduceFollowingPicture(std::span<const std::uint8_t> jpeg, const FollowingFit& fit,
                            Image& reduced, std::string& error) {
  if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
    error = "it is not a JPEG";
    return false;
  }
  auto decoder = OpenImageDecoder(jpeg, error);
  if (!decoder) return false;
  const bool given = fit.width > 0 && fit.height > 0;
  const int width =
      given ? fit.width : std::max(1, static_cast<int>(decoder->Info().width * fit.scale));
  const int height =
      given ? fit.height : std::max(1, static_cast<int>(decoder->Info().height * fit.scale));
  AreaResampler resampler(width, height);
  if (!decoder->ReadRows(resampler, width, height, error)) return false;
  decoder.reset();
  reduced = ApplyOrientation(resampler.Take(), fit.orientation);
  return true;
}

}  // namespace shrinkwell
