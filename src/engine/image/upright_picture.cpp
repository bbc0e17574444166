#include "image/upright_picture.h"

#include <cstring>
#include <new>

#include "image/codec/image_decoder.h"
#include "image/pixels/orientation.h"
#include "image/row_sink.h"

namespace shrinkwell {
namespace {

// Keeps every row as it comes.
class PictureSink final : public RowSink {
 public:
  void Begin(int width, int height) override { picture_ = Image(width, height); }
  void PushRow(const std::uint8_t* rgbx) noexcept override {
    if (row_ < picture_.height) std::memcpy(picture_.Row(row_++), rgbx, picture_.Stride());
  }
  Image Take() { return std::move(picture_); }

 private:
  Image picture_;
  int row_ = 0;
};

}  // namespace

bool DecodeUprightPicture(std::span<const std::uint8_t> file, Image& picture, std::string& error) {
  try {
    auto decoder = OpenImageDecoder(file, error);
    if (!decoder) return false;
    const ImageInfo info = decoder->Info();
    PictureSink sink;
    if (!decoder->ReadRows(sink, info.width, info.height, error)) return false;
    picture = ApplyOrientation(sink.Take(), info.orientation);
    return true;
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
}

}  // namespace shrinkwell
