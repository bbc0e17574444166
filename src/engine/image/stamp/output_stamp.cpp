#include "image/stamp/output_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

#include "field_cursor.h"
#include "fs/regular_file.h"
#include "image/codec/image_decoder.h"
#include "image/stamp/stamp_places.h"

namespace shrinkwell {
namespace {

constexpr std::string_view kMagic = "shrinkwell/1";
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

std::string Sides(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

std::optional<OutputStamp> FindStamp(StampSource& source) {
  switch (SniffFormat(source.head())) {
    case ImageFormat::kJpeg:
      return stamp_places::FindJpeg(source);
    case ImageFormat::kPng:
      return stamp_places::FindPng(source);
    case ImageFormat::kWebp:
      return stamp_places::FindWebp(source);
    case ImageFormat::kTiff:
      return stamp_places::FindTiff(source);
    case ImageFormat::kBmp:
      return stamp_places::FindBmp(source);
    case ImageFormat::kHeif:
    case ImageFormat::kAvif:
      return stamp_places::FindBmff(source);
    case ImageFormat::kJxl:
      return stamp_places::FindJxl(source);
    case ImageFormat::kGif:
    case ImageFormat::kUnknown:
      break;
  }
  return std::nullopt;
}

bool StampPlace(std::vector<std::uint8_t>& bytes, ImageFormat format, std::string_view text,
                std::string& error) {
  switch (format) {
    case ImageFormat::kJpeg:
      return stamp_places::StampJpeg(bytes, text, error);
    case ImageFormat::kPng:
      return stamp_places::StampPng(bytes, text, error);
    case ImageFormat::kWebp:
      return stamp_places::StampWebp(bytes, text, error);
    case ImageFormat::kTiff:
      return stamp_places::StampTiff(bytes, text, error);
    case ImageFormat::kBmp:
      return stamp_places::StampBmp(bytes, text, error);
    case ImageFormat::kHeif:
    case ImageFormat::kAvif:
      return stamp_places::StampBmff(bytes, text, error);
    case ImageFormat::kJxl:
      return stamp_places::StampJxl(bytes, text, error);
    case ImageFormat::kGif:
    case ImageFormat::kUnknown:
      break;
  }
  error = "no place for the output marker in this format";
  return false;
}

}  // namespace

std::string FormatOutputStamp(const OutputStamp& stamp) {
  char nanos[24];
  std::snprintf(nanos, sizeof nanos, "%09lld", static_cast<long long>(stamp.source_mtime_nsec));
  return std::string(kMagic) + " src=" + Sides(stamp.source_width, stamp.source_height) +
         " bytes=" + std::to_string(stamp.source_bytes) +
         " mtime=" + std::to_string(stamp.source_mtime_sec) + "." + nanos +
         FormatOutputChoices(stamp.choices, stamp.sizes_only) +
         " out=" + Sides(stamp.output_width, stamp.output_height);
}

// The choices' text stands between the photo's fields and " out=", which it never holds.
std::optional<OutputStamp> ParseOutputStamp(std::string_view text) {
  if (text.size() > kMaxStampText) return std::nullopt;
  const std::size_t choices_at = text.find(" scale=");
  const std::size_t out_at = text.rfind(" out=");
  if (choices_at == std::string_view::npos || out_at == std::string_view::npos ||
      out_at < choices_at) {
    return std::nullopt;
  }
  OutputStamp s;
  const auto choices =
      ParseOutputChoices(text.substr(choices_at, out_at - choices_at), &s.sizes_only);
  if (!choices) return std::nullopt;
  s.choices = *choices;
  FieldCursor photo(text.substr(0, choices_at));
  photo.Literal(kMagic).Literal(" src=").Value(s.source_width).Literal("x");
  photo.Value(s.source_height).Literal(" bytes=").Value(s.source_bytes);
  photo.Literal(" mtime=").Value(s.source_mtime_sec).Literal(".").Value(s.source_mtime_nsec);
  FieldCursor output(text.substr(out_at));
  output.Literal(" out=").Value(s.output_width).Literal("x").Value(s.output_height);
  if (!photo.Done() || !output.Done() || s.source_width <= 0 || s.source_height <= 0 ||
      s.source_bytes < 0 || s.source_mtime_nsec < 0 || s.source_mtime_nsec >= kNanosPerSecond ||
      s.output_width <= 0 || s.output_height <= 0) {
    return std::nullopt;
  }
  // Only the one form this program writes: no signs, no leading zeros, no other spelling.
  if (FormatOutputStamp(s) != text) return std::nullopt;
  return s;
}

bool StampOutput(std::vector<std::uint8_t>& encoded, ImageFormat format, const OutputStamp& stamp,
                 std::string& error) {
  const std::string text = FormatOutputStamp(stamp);
  std::vector<std::uint8_t> stamped = encoded;
  if (!StampPlace(stamped, format, text, error)) return false;
  // A stamp the reader would not find (past the headers it steps over) would let a later
  // run shrink this output again: such a file is refused instead.
  if (ReadOutputStamp(stamped) != stamp) {
    error = "the marker would lie where it is not read";
    return false;
  }
  encoded.swap(stamped);
  return true;
}

std::optional<OutputStamp> ReadOutputStamp(const DirHandle& dir, const std::string& name) {
  if (!dir.valid()) return std::nullopt;
  struct stat info {};
  const UniqueFd fd = OpenRegularFile(dir, name.c_str(), false, info);
  if (!fd.valid()) return std::nullopt;
  return ReadOutputStamp(fd.get(), static_cast<std::uint64_t>(info.st_size));
}

std::optional<OutputStamp> ReadOutputStamp(int fd, std::uint64_t size) {
  StampSource source(fd, size);
  return FindStamp(source);
}

std::optional<OutputStamp> ReadOutputStamp(std::span<const std::uint8_t> bytes) {
  StampSource source(bytes);
  return FindStamp(source);
}

}  // namespace shrinkwell
