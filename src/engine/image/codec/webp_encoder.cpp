#include "image/codec/webp_encoder.h"

#include <webp/encode.h>

namespace shrinkwell {
namespace {

// Owns what libwebp allocates for one encode.
struct WebpEncodeState {
  WebPPicture picture{};
  WebPMemoryWriter writer{};
  WebpEncodeState() {
    WebPPictureInit(&picture);
    WebPMemoryWriterInit(&writer);
  }
  ~WebpEncodeState() {
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&writer);
  }
  WebpEncodeState(const WebpEncodeState&) = delete;
  WebpEncodeState& operator=(const WebpEncodeState&) = delete;
};

// libwebp's progress hook: 0 abandons the encode (VP8_ENC_ERROR_USER_ABORT). Nothing may
// unwind through libwebp, so a stop check that throws lets the encode go on.
int AskStop(int /*percent*/, const WebPPicture* picture) {
  try {
    return (*static_cast<const std::function<bool()>*>(picture->user_data))() ? 0 : 1;
  } catch (...) {
    return 1;
  }
}

}  // namespace

bool EncodeWebp(const Image& image, int quality, std::vector<std::uint8_t>& out, std::string& error,
                const std::function<bool()>& stop) {
  WebPConfig config{};
  WebpEncodeState state;
  if (!WebPConfigInit(&config)) {
    error = "libwebp version mismatch";
    return false;
  }
  if (quality > 0) config.quality = static_cast<float>(quality);
  state.picture.width = image.width;
  state.picture.height = image.height;
  if (image.width <= 0 || image.height <= 0 || image.width > WEBP_MAX_DIMENSION ||
      image.height > WEBP_MAX_DIMENSION) {
    error = "image size beyond what WebP can hold";
    return false;
  }
  if (!WebPPictureImportRGBX(&state.picture, image.pixels.data(),
                             static_cast<int>(image.Stride()))) {
    error = "out of memory";
    return false;
  }
  state.picture.writer = WebPMemoryWrite;
  state.picture.custom_ptr = &state.writer;
  if (stop) {
    state.picture.progress_hook = AskStop;
    state.picture.user_data = const_cast<std::function<bool()>*>(&stop);
  }
  if (!WebPEncode(&config, &state.picture)) {
    if (state.picture.error_code == VP8_ENC_ERROR_USER_ABORT) {
      error = "encoding abandoned: the run was stopped";
      return false;
    }
    error = "WebP encoding failed (error " + std::to_string(state.picture.error_code) + ")";
    return false;
  }
  out.assign(state.writer.mem, state.writer.mem + state.writer.size);
  return true;
}

}  // namespace shrinkwell
