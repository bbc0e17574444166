// libheif answers every call with a heif_error value; the output callback below catches
// what could throw, so nothing unwinds through libheif's frames.
#include "image/codec/heif_encoder.h"

#include <limits>
#include <new>

#include "image/codec/heif_library.h"
#include "image/codec/image_encoder.h"

namespace shrinkwell {
namespace {

// Every format other than AVIF is encoded as HEVC, the same split that HeifEncoderAvailable makes.
heif_compression_format CompressionOf(ImageFormat format) {
  return format == ImageFormat::kAvif ? heif_compression_AV1 : heif_compression_HEVC;
}

// Answers true on failure, so calls can be chained in conditions; `error` is left alone on
// success.
bool Failed(const heif_error& result, std::string& error) {
  if (result.code == heif_error_Ok) return false;
  error = result.message != nullptr && result.message[0] != '\0' ? result.message
                                                                 : "HEIF encoding failed";
  return true;
}

// libheif's write callback: adds each piece to the vector behind user_data. The message is a
// literal because libheif receives only a pointer, which must outlive this call.
heif_error AppendOutput(heif_context*, const void* data, size_t size, void* user_data) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(user_data);
  try {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
  } catch (const std::bad_alloc&) {
    return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "out of memory"};
  }
  return {heif_error_Ok, heif_suberror_Unspecified, ""};
}

// An 8-bit interleaved RGB copy of the image; the X byte is dropped.
bool MakeHeifImage(const Image& image, HeifPtr<heif_image>& made, std::string& error) {
  heif_image* raw = nullptr;
  if (Failed(heif_image_create(image.width, image.height, heif_colorspace_RGB,
                               heif_chroma_interleaved_RGB, &raw),
             error)) {
    return false;
  }
  // Taken over before the plane is added, so that a failure there still frees the image.
  made.reset(raw);
  if (Failed(heif_image_add_plane(raw, heif_channel_interleaved, image.width, image.height, 8),
             error)) {
    return false;
  }
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* in = image.Row(y);
    // Rows are found by the stride libheif reports, which can be larger than width * 3 because of
    // padding.
    std::uint8_t* row = plane + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < image.width; ++x) {
      // Pixel 2 is read from bytes 8 to 10 of the input and written to bytes 6 to 8 of the plane.
      for (int c = 0; c < 3; ++c) row[x * 3 + c] = in[x * 4 + c];
    }
  }
  return true;
}

// Attaches EXIF and XMP to an image already encoded in this context, which is why it needs the
// handle. Empty blocks are skipped, so no empty items are written.
bool AddMetadata(heif_context* context, const heif_image_handle* handle,
                 const EmbeddedMetadata& metadata, std::string& error) {
  // libheif takes these sizes as int; a larger block would change its value in the casts below.
  constexpr std::size_t kMaxItem = std::numeric_limits<int>::max();
  if (metadata.exif.size() > kMaxItem || metadata.xmp.size() > kMaxItem) {
    error = "metadata too large";
    return false;
  }
  if (!metadata.exif.empty() &&
      Failed(heif_context_add_exif_metadata(context, handle, metadata.exif.data(),
                                            static_cast<int>(metadata.exif.size())),
             error)) {
    return false;
  }
  return metadata.xmp.empty() ||
         !Failed(heif_context_add_XMP_metadata(context, handle, metadata.xmp.data(),
                                               static_cast<int>(metadata.xmp.size())),
                 error);
}

}  // namespace

// Both answers are worked out on the first call and kept for the life of the process. The comma
// operator makes sure libheif is started before it is asked.
bool HeifEncoderAvailable(ImageFormat format) {
  static const bool hevc =
      (EnsureHeifStarted(), heif_have_encoder_for_format(heif_compression_HEVC) != 0);
  static const bool av1 =
      (EnsureHeifStarted(), heif_have_encoder_for_format(heif_compression_AV1) != 0);
  return format == ImageFormat::kAvif ? av1 : hevc;
}

// Goes from pixels to a HEIF image, encodes it into the context, attaches the metadata and writes
// the file out. The smart pointers free everything on each early return, in reverse order, so the
// context goes last.
bool EncodeHeif(const Image& image, ImageFormat format, int quality, std::vector<std::uint8_t>& out,
                std::string& error, const EmbeddedMetadata* metadata) {
  EnsureHeifStarted();
  if (image.width <= 0 || image.height <= 0) {
    error = "empty image";
    return false;
  }
  const HeifPtr<heif_context> context(heif_context_alloc());
  if (!context) {
    error = "out of memory";
    return false;
  }
  heif_encoder* raw_encoder = nullptr;
  if (Failed(
          heif_context_get_encoder_for_format(context.get(), CompressionOf(format), &raw_encoder),
          error)) {
    return false;
  }
  const HeifPtr<heif_encoder> encoder(raw_encoder);
  // A quality of 0 or less leaves the encoder's own default in place.
  if (quality > 0 && Failed(heif_encoder_set_lossy_quality(encoder.get(), quality), error)) {
    return false;
  }
  // From here on heif_image names this variable and hides the library's type of that name.
  HeifPtr<heif_image> heif_image;
  if (!MakeHeifImage(image, heif_image, error)) return false;
  heif_image_handle* raw_handle = nullptr;
  if (Failed(heif_context_encode_image(context.get(), heif_image.get(), encoder.get(), nullptr,
                                       &raw_handle),
             error)) {
    return false;
  }
  const HeifPtr<heif_image_handle> handle(raw_handle);
  // Has to come after encoding, which creates the handle, and before the write, or the metadata
  // would not be in the output.
  if (metadata != nullptr && !AddMetadata(context.get(), handle.get(), *metadata, error)) {
    return false;
  }
  // The file is collected apart and moved at the end, so `out` keeps its old contents when any
  // step fails.
  std::vector<std::uint8_t> buffer;
  // The 1 is the version of the heif_writer structure, not a setting of the output.
  heif_writer writer{1, AppendOutput};
  if (Failed(heif_context_write(context.get(), &writer, &buffer), error)) return false;
  out = std::move(buffer);
  return true;
}

}  // namespace shrinkwell
