// libheif answers every call with a heif_error value; nothing jumps or throws through our
// frames. The primary image is decoded whole with its rotation, mirroring and crop applied
// (the irot, imir and clap boxes), so the stored orientation reported here is always
// upright: an EXIF orientation inside a HEIF file only repeats those boxes and must not be
// applied a second time. High bit depths are reduced to 8 bits by libheif.
#include "image/codec/heif_decoder.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "image/codec/heif_canvas.h"
#include "image/codec/heif_library.h"
#include "image/decode_bounds.h"

namespace shrinkwell {
namespace {

bool Failed(const heif_error& result, std::string& error) {
  if (result.code == heif_error_Ok) return false;
  error =
      result.message != nullptr && result.message[0] != '\0' ? result.message : "damaged HEIF data";
  return true;
}

// Transfer functions close enough to the sRGB curve to be treated as it: the ones SDR
// photos are written with.
bool IsSdrTransfer(heif_transfer_characteristics transfer) {
  return transfer == heif_transfer_characteristic_ITU_R_BT_709_5 ||
         transfer == heif_transfer_characteristic_unspecified ||
         transfer == heif_transfer_characteristic_ITU_R_BT_601_6 ||
         transfer == heif_transfer_characteristic_IEC_61966_2_1 ||
         transfer == heif_transfer_characteristic_ITU_R_BT_2020_2_10bit ||
         transfer == heif_transfer_characteristic_ITU_R_BT_2020_2_12bit;
}

class HeifDecoder final : public ImageDecoder {
 public:
  explicit HeifDecoder(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Open(std::string& error) {
    EnsureHeifStarted();
    context_.reset(heif_context_alloc());
    if (!context_) {
      error = "out of memory";
      return false;
    }
    if (Failed(heif_context_read_from_memory_without_copy(context_.get(), bytes_.data(),
                                                          bytes_.size(), nullptr),
               error)) {
      return false;
    }
    heif_image_handle* handle = nullptr;
    if (Failed(heif_context_get_primary_image_handle(context_.get(), &handle), error)) return false;
    handle_.reset(handle);
    const int width = heif_image_handle_get_width(handle);
    const int height = heif_image_handle_get_height(handle);
    if (!WithinPixelLimit(width, height)) {
      error = width > 0 && height > 0 ? "image too large" : "damaged HEIF header";
      return false;
    }
    // A grid or overlay is decoded into the canvas its own data names, which must be the
    // size the image announces; a larger one is a bomb (a few hundred bytes can name
    // gigabytes), refused before the library allocates it.
    std::vector<HeifCanvas> canvases;
    if (!ReadHeifCanvases(bytes_, canvases)) {
      error = "damaged HEIF header";
      return false;
    }
    const std::uint64_t announced =
        std::max(std::uint64_t(width) * std::uint64_t(height),
                 std::uint64_t(std::max(0, heif_image_handle_get_ispe_width(handle))) *
                     std::uint64_t(std::max(0, heif_image_handle_get_ispe_height(handle))));
    for (const HeifCanvas& canvas : canvases) {
      if (std::uint64_t{canvas.width} * canvas.height > announced) {
        error = "canvas larger than the image it declares";
        return false;
      }
    }
    // The size bound that every image is held to (see OpenImageDecoder), here on the coded
    // size, which a crop can make far larger than the size shown.
    if (!PlausibleForFileSize(bytes_.size(), announced, 1)) {
      error = "file too small for the image it declares";
      return false;
    }
    info_.width = width;
    info_.height = height;
    ReadProfile();
    return true;
  }

 protected:
  bool DecodeRows(RowSink& sink, int, int, std::string& error) override {
    const HeifPtr<heif_decoding_options> options(heif_decoding_options_alloc());
    if (!options) {
      error = "out of memory";
      return false;
    }
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    if (Failed(heif_decode_image(handle_.get(), &decoded, heif_colorspace_RGB,
                                 heif_chroma_interleaved_RGBA, options.get()),
               error)) {
      return false;
    }
    const HeifPtr<heif_image> image(decoded);
    int stride = 0;
    const std::uint8_t* pixels =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (pixels == nullptr ||
        heif_image_get_width(image.get(), heif_channel_interleaved) != info_.width ||
        heif_image_get_height(image.get(), heif_channel_interleaved) != info_.height ||
        stride < info_.width * 4) {
      error = "HEIF image decoded at an unexpected size";
      return false;
    }
    sink.Begin(info_.width, info_.height);
    for (int y = 0; y < info_.height; ++y)
      sink.PushRow(pixels + static_cast<std::size_t>(y) * stride);
    return true;
  }

 private:
  // An ICC profile is taken as it is; primaries named by an nclx box become a profile of
  // their own. HDR transfers (PQ, HLG) are left as they are: they have no SDR meaning.
  void ReadProfile() {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle_.get());
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
      const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle_.get());
      if (size == 0 || size > kMaxIccBytes) return;
      info_.icc_profile.resize(size);
      heif_error result =
          heif_image_handle_get_raw_color_profile(handle_.get(), info_.icc_profile.data());
      if (result.code != heif_error_Ok) info_.icc_profile.clear();
      return;
    }
    // Owned whatever the answer: libheif 1.15 can fill it in and still report an error.
    heif_color_profile_nclx* raw = nullptr;
    const heif_error result = heif_image_handle_get_nclx_color_profile(handle_.get(), &raw);
    const HeifPtr<heif_color_profile_nclx> nclx(raw);
    if (result.code != heif_error_Ok || !nclx ||
        nclx->color_primaries == heif_color_primaries_ITU_R_BT_709_5 ||
        nclx->color_primaries == heif_color_primaries_unspecified ||
        !IsSdrTransfer(nclx->transfer_characteristics)) {
      return;
    }
    info_.icc_profile = MakeRgbProfile({nclx->color_primary_white_x, nclx->color_primary_white_y,
                                        nclx->color_primary_red_x, nclx->color_primary_red_y,
                                        nclx->color_primary_green_x, nclx->color_primary_green_y,
                                        nclx->color_primary_blue_x, nclx->color_primary_blue_y});
  }

  std::span<const std::uint8_t> bytes_;
  HeifPtr<heif_context> context_;
  HeifPtr<heif_image_handle> handle_;  // released before the context (declared after it)
};

}  // namespace

std::unique_ptr<ImageDecoder> OpenHeifDecoder(std::span<const std::uint8_t> bytes,
                                              std::string& error) {
  auto decoder = std::make_unique<HeifDecoder>(bytes);
  if (!decoder->Open(error)) return nullptr;
  return decoder;
}

}  // namespace shrinkwell
