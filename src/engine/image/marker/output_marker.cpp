#include "image/marker/output_marker.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "fs/regular_file.h"
#include "image/codec/image_decoder.h"
#include "image/marker/marker_places.h"

namespace shrinkwell {
namespace {

constexpr std::string_view kMagic = "shrinkwell/1";
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// Reads the marker's fields in order; every step fails once one has failed.
class MarkerCursor {
 public:
  explicit MarkerCursor(std::string_view text) : rest_(text) {}
  MarkerCursor& Literal(std::string_view literal) {
    ok_ = ok_ && rest_.starts_with(literal);
    if (ok_) rest_.remove_prefix(literal.size());
    return *this;
  }
  template <typename Number>
  MarkerCursor& Value(Number& value) {
    if (!ok_) return *this;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
    ok_ = error == std::errc();
    if (ok_) rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
    return *this;
  }
  // Steps over `literal` when it comes next: the start of a field that may be absent.
  bool Has(std::string_view literal) {
    if (!ok_ || !rest_.starts_with(literal)) return false;
    rest_.remove_prefix(literal.size());
    return true;
  }
  bool Done() const { return ok_ && rest_.empty(); }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

std::string Sides(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// The shortest text that reads back as the same float, whatever the locale.
std::string FloatText(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::optional<OutputMarker> FindMarker(MarkerSource& source) {
  switch (SniffFormat(source.head())) {
    case ImageFormat::kJpeg:
      return marker_places::FindJpeg(source);
    case ImageFormat::kPng:
      return marker_places::FindPng(source);
    case ImageFormat::kWebp:
      return marker_places::FindWebp(source);
    case ImageFormat::kTiff:
      return marker_places::FindTiff(source);
    case ImageFormat::kBmp:
      return marker_places::FindBmp(source);
    case ImageFormat::kHeif:
    case ImageFormat::kAvif:
      return marker_places::FindBmff(source);
    case ImageFormat::kGif:
    case ImageFormat::kJxl:
    case ImageFormat::kUnknown:
      break;
  }
  return std::nullopt;
}

bool StampPlace(std::vector<std::uint8_t>& bytes, ImageFormat format, std::string_view text,
                std::string& error) {
  switch (format) {
    case ImageFormat::kJpeg:
      return marker_places::StampJpeg(bytes, text, error);
    case ImageFormat::kPng:
      return marker_places::StampPng(bytes, text, error);
    case ImageFormat::kWebp:
      return marker_places::StampWebp(bytes, text, error);
    case ImageFormat::kTiff:
      return marker_places::StampTiff(bytes, text, error);
    case ImageFormat::kBmp:
      return marker_places::StampBmp(bytes, text, error);
    case ImageFormat::kHeif:
    case ImageFormat::kAvif:
      return marker_places::StampBmff(bytes, text, error);
    case ImageFormat::kGif:
    case ImageFormat::kJxl:
    case ImageFormat::kUnknown:
      break;
  }
  error = "no place for the output marker in this format";
  return false;
}

// The sizes asked for, when any: " long=N" or " fit=WxH", then " max=BYTES" ("+shrink" when
// the sides may step down to meet it).
std::string SizeRule(const OutputMarker& marker) {
  std::string rule;
  if (marker.long_side > 0) rule += " long=" + std::to_string(marker.long_side);
  if (marker.fit_width > 0) rule += " fit=" + Sides(marker.fit_width, marker.fit_height);
  if (marker.max_bytes > 0) {
    rule += " max=" + std::to_string(marker.max_bytes) + (marker.max_shrink ? "+shrink" : "");
  }
  return rule;
}

}  // namespace

std::string FormatOutputMarker(const OutputMarker& marker) {
  char nanos[24];
  std::snprintf(nanos, sizeof nanos, "%09lld", static_cast<long long>(marker.source_mtime_nsec));
  return std::string(kMagic) + " src=" + Sides(marker.source_width, marker.source_height) +
         " bytes=" + std::to_string(marker.source_bytes) +
         " mtime=" + std::to_string(marker.source_mtime_sec) + "." + nanos +
         " scale=" + FloatText(marker.scale) + SizeRule(marker) +
         " out=" + Sides(marker.output_width, marker.output_height);
}

std::optional<OutputMarker> ParseOutputMarker(std::string_view text) {
  if (text.size() > kMaxMarkerText) return std::nullopt;
  OutputMarker m;
  MarkerCursor cursor(text);
  cursor.Literal(kMagic).Literal(" src=").Value(m.source_width).Literal("x");
  cursor.Value(m.source_height).Literal(" bytes=").Value(m.source_bytes);
  cursor.Literal(" mtime=").Value(m.source_mtime_sec).Literal(".").Value(m.source_mtime_nsec);
  cursor.Literal(" scale=").Value(m.scale);
  if (cursor.Has(" long=")) cursor.Value(m.long_side);
  if (cursor.Has(" fit=")) cursor.Value(m.fit_width).Literal("x").Value(m.fit_height);
  if (cursor.Has(" max=")) {
    cursor.Value(m.max_bytes);
    m.max_shrink = cursor.Has("+shrink");
  }
  cursor.Literal(" out=").Value(m.output_width);
  cursor.Literal("x").Value(m.output_height);
  if (!cursor.Done() || m.source_width <= 0 || m.source_height <= 0 || m.source_bytes < 0 ||
      m.source_mtime_nsec < 0 || m.source_mtime_nsec >= kNanosPerSecond ||
      !std::isfinite(m.scale) || m.scale <= 0.0f || m.output_width <= 0 || m.output_height <= 0 ||
      m.long_side < 0 || m.fit_width < 0 || m.fit_height < 0 || m.max_bytes < 0) {
    return std::nullopt;
  }
  // Only the one form this program writes: no signs, no leading zeros, no other spelling.
  if (FormatOutputMarker(m) != text) return std::nullopt;
  return m;
}

bool StampOutputMarker(std::vector<std::uint8_t>& encoded, ImageFormat format,
                       const OutputMarker& marker, std::string& error) {
  const std::string text = FormatOutputMarker(marker);
  std::vector<std::uint8_t> stamped = encoded;
  if (!StampPlace(stamped, format, text, error)) return false;
  // A marker the reader would not find (past the headers it steps over) would let a later
  // run shrink this output again: such a file is refused instead.
  if (ReadOutputMarker(stamped) != marker) {
    error = "the marker would lie where it is not read";
    return false;
  }
  encoded.swap(stamped);
  return true;
}

std::optional<OutputMarker> ReadOutputMarker(const DirHandle& dir, const std::string& name) {
  if (!dir.valid()) return std::nullopt;
  struct stat info {};
  const UniqueFd fd = OpenRegularFile(dir, name.c_str(), false, info);
  if (!fd.valid()) return std::nullopt;
  return ReadOutputMarker(fd.get(), static_cast<std::uint64_t>(info.st_size));
}

std::optional<OutputMarker> ReadOutputMarker(int fd, std::uint64_t size) {
  MarkerSource source(fd, size);
  return FindMarker(source);
}

std::optional<OutputMarker> ReadOutputMarker(std::span<const std::uint8_t> bytes) {
  MarkerSource source(bytes);
  return FindMarker(source);
}

}  // namespace shrinkwell
