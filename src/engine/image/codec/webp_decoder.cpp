// libwebp reports every failure by a return value: nothing jumps or throws through our
// frames. A still image is decoded whole into one buffer; an animation's first frame is
// composed on its canvas by libwebp's animation decoder, so a first frame smaller than the
// canvas comes out where it belongs. Alpha is decoded and then ignored, as for PNG.
#include "image/codec/webp_decoder.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

#include "image/exif_orientation.h"

namespace shrinkwell {
namespace {

struct DemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct AnimDecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// The payload of a metadata chunk ("ICCP", "EXIF"), empty when there is none.
std::vector<std::uint8_t> ChunkPayload(const WebPDemuxer* demux, const char fourcc[4]) {
  std::vector<std::uint8_t> payload;
  WebPChunkIterator chunk{};
  if (WebPDemuxGetChunk(demux, fourcc, 1, &chunk)) {
    payload.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  return payload;
}

class WebpDecoder final : public ImageDecoder {
 public:
  explicit WebpDecoder(std::span<const std::uint8_t> bytes) : data_{bytes.data(), bytes.size()} {}

  bool Open(std::string& error) {
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(data_.bytes, data_.size, &features) != VP8_STATUS_OK) {
      error = "damaged WebP header";
      return false;
    }
    info_.width = features.width;
    info_.height = features.height;
    if (!WithinPixelLimit(features.width, features.height)) {
      error = "image too large";
      return false;
    }
    animated_ = features.has_animation != 0;
    ReadMetadata();
    return true;
  }

 protected:
  bool DecodeRows(RowSink& sink, int, int, std::string& error) override {
    return animated_ ? DecodeFirstFrame(sink, error) : DecodeStill(sink, error);
  }

 private:
  // A damaged container leaves the metadata out; the decode then judges the image.
  void ReadMetadata() {
    const std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data_));
    if (!demux) return;
    const std::vector<std::uint8_t> icc = ChunkPayload(demux.get(), "ICCP");
    if (icc.size() <= kMaxIccBytes) info_.icc_profile = icc;
    std::span<const std::uint8_t> exif;
    const std::vector<std::uint8_t> exif_chunk = ChunkPayload(demux.get(), "EXIF");
    exif = exif_chunk;
    // Some writers keep JPEG's "Exif\0\0" in front of the TIFF header.
    if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0) exif = exif.subspan(6);
    if (!exif.empty()) info_.orientation = ParseExifOrientation(exif);
  }

  bool DecodeStill(RowSink& sink, std::string& error) {
    const std::size_t stride = static_cast<std::size_t>(info_.width) * 4;
    const std::size_t size = stride * static_cast<std::size_t>(info_.height);
    auto pixels = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    if (WebPDecodeRGBAInto(data_.bytes, data_.size, pixels.get(), size, static_cast<int>(stride)) ==
        nullptr) {
      error = "damaged WebP data";
      return false;
    }
    PushAll(sink, pixels.get());
    return true;
  }

  bool DecodeFirstFrame(RowSink& sink, std::string& error) {
    WebPAnimDecoderOptions options{};
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    const std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(
        WebPAnimDecoderNew(&data_, &options));
    WebPAnimInfo anim{};
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &anim) ||
        anim.canvas_width != static_cast<std::uint32_t>(info_.width) ||
        anim.canvas_height != static_cast<std::uint32_t>(info_.height)) {
      error = "damaged WebP animation";
      return false;
    }
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp)) {
      error = "damaged WebP animation frame";
      return false;
    }
    PushAll(sink, canvas);
    return true;
  }

  void PushAll(RowSink& sink, const std::uint8_t* pixels) const {
    const std::size_t stride = static_cast<std::size_t>(info_.width) * 4;
    sink.Begin(info_.width, info_.height);
    for (int y = 0; y < info_.height; ++y) sink.PushRow(pixels + y * stride);
  }

  WebPData data_;
  bool animated_ = false;
};

}  // namespace

std::unique_ptr<ImageDecoder> OpenWebpDecoder(std::span<const std::uint8_t> bytes,
                                              std::string& error) {
  auto decoder = std::make_unique<WebpDecoder>(bytes);
  if (!decoder->Open(error)) return nullptr;
  return decoder;
}

}  // namespace shrinkwell
