#include "image/codec/tiff_memory.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace shrinkwell {
namespace {

// libtiff refuses an Orientation outside 1 to 8 as an error, but leaves the directory
// readable with the default orientation; readers ignore such a value, and so do we.
bool IsOrientationOutOfRange(const char* text) {
  return std::strstr(text, "Bad value") != nullptr &&
         std::strstr(text, "for \"Orientation\" tag") != nullptr;
}

int KeepFirstError(TIFF*, void* user_data, const char* module, const char* format,
                   va_list arguments) {
  auto* messages = static_cast<TiffMessages*>(user_data);
  if (messages->error[0] != '\0') return 1;
  char text[sizeof messages->error];
  const int used = std::snprintf(text, sizeof text, "%s: ", module != nullptr ? module : "TIFF");
  const std::size_t at = std::clamp<std::size_t>(used, 0, sizeof text - 1);
  std::vsnprintf(text + at, sizeof text - at, format, arguments);
  if (!IsOrientationOutOfRange(text)) std::memcpy(messages->error, text, sizeof text);
  return 1;  // handled: libtiff prints nothing
}

// Other warnings (unknown tags, odd but readable values) are common in camera files and
// harmless; they are not printed.
int KeepDataLossWarning(TIFF* tiff, void* user_data, const char* module, const char* format,
                        va_list arguments) {
  char text[256];
  va_list copy;
  va_copy(copy, arguments);
  std::vsnprintf(text, sizeof text, format, copy);
  va_end(copy);
  if (std::strstr(text, "IO error") != nullptr)
    KeepFirstError(tiff, user_data, module, format, arguments);
  return 1;
}

TiffMemoryStream* StreamOf(thandle_t handle) { return static_cast<TiffMemoryStream*>(handle); }

tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t size) {
  return StreamOf(h)->Read(buffer, size);
}
tmsize_t WriteProc(thandle_t h, void* buffer, tmsize_t size) {
  return StreamOf(h)->Write(buffer, size);
}
toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
  return StreamOf(h)->Seek(offset, whence);
}
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return StreamOf(h)->Size(); }
int MapProc(thandle_t h, void** base, toff_t* size) { return StreamOf(h)->Map(base, size) ? 1 : 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

struct OptionsDeleter {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

}  // namespace

tmsize_t TiffMemoryStream::Read(void* buffer, tmsize_t size) noexcept {
  if (size <= 0 || position_ >= in_.size()) return 0;
  const std::size_t n =
      std::min<std::uint64_t>(static_cast<std::uint64_t>(size), in_.size() - position_);
  std::memcpy(buffer, in_.data() + position_, n);
  position_ += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t TiffMemoryStream::Write(const void* buffer, tmsize_t size) noexcept {
  if (out_ == nullptr || size < 0) return -1;
  const std::uint64_t end = position_ + static_cast<std::uint64_t>(size);
  try {
    if (end > out_->size()) out_->resize(end);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  std::memcpy(out_->data() + position_, buffer, static_cast<std::size_t>(size));
  position_ = end;
  in_ = *out_;
  return size;
}

toff_t TiffMemoryStream::Seek(toff_t offset, int whence) noexcept {
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = position_;
  if (whence == SEEK_END) base = in_.size();
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  position_ = base + offset;
  return position_;
}

bool TiffMemoryStream::Map(void** base, toff_t* size) const noexcept {
  if (out_ != nullptr) return false;  // a writer's buffer moves as it grows
  *base = const_cast<std::uint8_t*>(in_.data());
  *size = in_.size();
  return true;
}

UniqueTiff OpenMemoryTiff(TiffMemoryStream& stream, const char* mode, TiffMessages& messages) {
  const std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
  if (!options) {
    std::snprintf(messages.error, sizeof messages.error, "out of memory");
    return nullptr;
  }
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kMaxTiffAllocation));
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepFirstError, &messages);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), KeepDataLossWarning, &messages);
  UniqueTiff tiff(TIFFClientOpenExt("memory", mode, &stream, ReadProc, WriteProc, SeekProc,
                                    CloseProc, SizeProc, MapProc, UnmapProc, options.get()));
  if (!tiff && messages.error[0] == '\0') {
    std::snprintf(messages.error, sizeof messages.error, "not a readable TIFF file");
  }
  return tiff;
}

}  // namespace shrinkwell
