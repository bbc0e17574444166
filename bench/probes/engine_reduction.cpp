#include "engine_reduction.h"

#include <stdexcept>
#include <vector>

#include "fixture_images.h"
#include "image/codec/image_decoder.h"
#include "image/pixels/area_resampler.h"
#include "image/pixels/orientation.h"

namespace shrinkwell::bench {

Image EngineReduction(const std::string& path, double scale) {
  const std::vector<std::uint8_t> bytes = testing::ReadBytes(path);
  std::string error;
  auto decoder = OpenImageDecoder(bytes, error);
  if (!decoder) throw std::runtime_error(error);
  const ImageInfo info = decoder->Info();
  const int w = static_cast<int>(info.width * scale), h = static_cast<int>(info.height * scale);
  AreaResampler resampler(w, h);
  if (!decoder->ReadRows(resampler, w, h, error)) throw std::runtime_error(error);
  return ApplyOrientation(resampler.Take(), info.orientation);
}

}  // namespace shrinkwell::bench
