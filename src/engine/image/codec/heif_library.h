// What the HEIF decoder and encoder share: libheif's start-up and owners for its objects.
#pragma once

#include <libheif/heif.h>

#include <memory>

namespace shrinkwell {

// Starts libheif once per process (it registers its codecs); it is never stopped, as other
// threads may still be using it when the program ends.
void EnsureHeifStarted();

struct HeifDeleter {
  void operator()(heif_context* p) const { heif_context_free(p); }
  void operator()(heif_image_handle* p) const { heif_image_handle_release(p); }
  void operator()(heif_image* p) const { heif_image_release(p); }
  void operator()(heif_encoder* p) const { heif_encoder_release(p); }
  void operator()(heif_decoding_options* p) const { heif_decoding_options_free(p); }
  void operator()(heif_encoding_options* p) const { heif_encoding_options_free(p); }
  void operator()(heif_color_profile_nclx* p) const { heif_nclx_color_profile_free(p); }
};
template <typename T>
using HeifPtr = std::unique_ptr<T, HeifDeleter>;

}  // namespace shrinkwell
