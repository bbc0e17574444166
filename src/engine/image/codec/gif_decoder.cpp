// The first frame of a GIF, placed on the logical screen as a viewer shows it: the rest of
// the screen, and the frame's transparent pixels, take the background colour (white when
// the file has no global colour table). A first frame reaching past a too-small screen
// enlarges it rather than being cut. giflib reports failures by return values and error
// codes; nothing jumps through our frames.
#include "image/codec/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace shrinkwell {
namespace {

// The file's bytes and the read position, reached by giflib through UserData.
struct MemoryInput {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

// Copies at most what is left and returns that count: with 10 bytes left and 16 asked for, 10.
// Since `at` never passes the end, the subtraction cannot wrap.
int ReadInput(GifFileType* gif, GifByteType* buffer, int size) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(size < 0 ? 0 : size, input->bytes.size() - input->at);
  std::memcpy(buffer, input->bytes.data() + input->at, n);
  input->at += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    // A failure while closing has no one left to report to, so the code is dropped.
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

using Rgbx = std::array<std::uint8_t, 4>;

Rgbx ColourOf(const ColorMapObject* map, int index) {
  // An index beyond the table gives opaque black, so damaged pixels never read past Colors.
  if (map == nullptr || index < 0 || index >= map->ColorCount) return {0, 0, 0, 255};
  const GifColorType& c = map->Colors[index];
  return {c.Red, c.Green, c.Blue, 255};
}

// The stored position of each row of an interlaced frame: four passes.
std::vector<int> InterlacedRowOrder(int height) {
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(height));
  // For a height of 10 the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9.
  for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
    for (int y = start; y < height; y += step) order.push_back(y);
  }
  return order;
}

// Open reads up to the first image descriptor and fixes the output size; DecodeRows carries on
// from that point in the same stream, so it depends on Open having succeeded and can read the
// pixels only once.
class GifDecoder final : public ImageDecoder {
 public:
  explicit GifDecoder(std::span<const std::uint8_t> bytes) : input_{bytes} {}

  bool Open(std::string& error) {
    int code = 0;
    // giflib keeps the address of input_, so this object must stay where it is while gif_ is open.
    gif_.reset(DGifOpen(&input_, ReadInput, &code));
    if (!gif_) return Fail(error, code);
    if (!FindFirstFrame(error)) return false;
    const GifImageDesc& frame = gif_->Image;
    // A screen 10 wide with a frame 8 wide at left 4 gives 12. The sums are 64-bit so that they
    // cannot overflow before the limit check.
    const std::int64_t width =
        std::max<std::int64_t>(gif_->SWidth, std::int64_t{frame.Left} + frame.Width);
    const std::int64_t height =
        std::max<std::int64_t>(gif_->SHeight, std::int64_t{frame.Top} + frame.Height);
    // Both sizes are checked because DecodeRows allocates an index buffer from the frame's size
    // and a row from the screen's. A negative offset would make it write before the start of the
    // row.
    if (!WithinPixelLimit(width, height) || !WithinPixelLimit(frame.Width, frame.Height) ||
        frame.Left < 0 || frame.Top < 0) {
      error = width > 0 && height > 0 ? "image too large" : "damaged GIF header";
      return false;
    }
    info_.width = static_cast<int>(width);
    info_.height = static_cast<int>(height);
    return true;
  }

 protected:
  bool DecodeRows(RowSink& sink, int, int, std::string& error) override {
    const GifImageDesc frame = gif_->Image;
    // The frame's own table takes precedence over the global one.
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif_->SColorMap;
    if (map == nullptr) {
      error = "GIF frame without a colour table";
      return false;
    }
    const std::size_t frame_width = static_cast<std::size_t>(frame.Width);
    // The whole frame is held because an interlaced one delivers its rows out of order, while the
    // sink is fed from top to bottom.
    std::vector<GifPixelType> indices(frame_width * static_cast<std::size_t>(frame.Height));
    const std::vector<int> order =
        frame.Interlace ? InterlacedRowOrder(frame.Height) : std::vector<int>{};
    for (int i = 0; i < frame.Height; ++i) {
      // Line i of the stream goes straight to its final row: in an interlaced frame of height 10,
      // the third line read is row 4.
      const std::size_t y = static_cast<std::size_t>(frame.Interlace ? order[i] : i);
      if (DGifGetLine(gif_.get(), indices.data() + y * frame_width, frame.Width) != GIF_OK) {
        return Fail(error, gif_->Error);
      }
    }
    const Rgbx background = gif_->SColorMap != nullptr
                                ? ColourOf(gif_->SColorMap, gif_->SBackGroundColor)
                                : Rgbx{255, 255, 255, 255};
    std::vector<std::uint8_t> row(static_cast<std::size_t>(info_.width) * 4);
    // Begin waits until every line has been read, so damaged pixel data fails before the sink
    // receives anything.
    sink.Begin(info_.width, info_.height);
    for (int y = 0; y < info_.height; ++y) {
      for (int x = 0; x < info_.width; ++x) std::copy_n(background.begin(), 4, &row[x * 4]);
      if (y >= frame.Top && y < frame.Top + frame.Height) {
        const GifPixelType* in = indices.data() + (y - frame.Top) * frame_width;
        for (int x = 0; x < frame.Width; ++x) {
          // Skipping leaves the background in place. Without a transparent colour, transparent_ is
          // NO_TRANSPARENT_COLOR, which is -1 and matches no pixel byte.
          if (in[x] == transparent_) continue;
          std::copy_n(ColourOf(map, in[x]).begin(), 4, &row[(frame.Left + x) * 4]);
        }
      }
      sink.PushRow(row.data());
    }
    return true;
  }

 private:
  bool Fail(std::string& error, int code) {
    // GifErrorString answers null for codes it does not know, and a string must not be assigned
    // from null.
    const char* text = GifErrorString(code);
    error = text != nullptr ? text : "damaged GIF data";
    return false;
  }

  // Reads records up to the first image descriptor, noting the transparent colour of the
  // graphic control extension that precedes it.
  bool FindFirstFrame(std::string& error) {
    for (;;) {
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif_.get(), &type) != GIF_OK) return Fail(error, gif_->Error);
      if (type == IMAGE_DESC_RECORD_TYPE) {
        return DGifGetImageDesc(gif_.get()) == GIF_OK || Fail(error, gif_->Error);
      }
      if (type == TERMINATE_RECORD_TYPE) {
        error = "GIF without an image";
        return false;
      }
      if (type != EXTENSION_RECORD_TYPE) continue;
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif_.get(), &code, &block) != GIF_OK) return Fail(error, gif_->Error);
      GraphicsControlBlock control{};
      // block[0] is the length of the data that follows it. It is checked first because the
      // conversion reads four bytes.
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4 &&
          DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
        transparent_ = control.TransparentColor;
      }
      // The remaining sub-blocks must be read to the end, where block becomes null, or the next
      // record type would be read from the middle of this extension.
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif_.get(), &block) != GIF_OK) return Fail(error, gif_->Error);
      }
    }
  }

  MemoryInput input_;
  // Declared after input_, so it is closed while the input it points to still exists.
  std::unique_ptr<GifFileType, GifCloser> gif_;
  int transparent_ = NO_TRANSPARENT_COLOR;
};

}  // namespace

std::unique_ptr<ImageDecoder> OpenGifDecoder(std::span<const std::uint8_t> bytes,
                                             std::string& error) {
  auto decoder = std::make_unique<GifDecoder>(bytes);
  if (!decoder->Open(error)) return nullptr;
  return decoder;
}

}  // namespace shrinkwell
