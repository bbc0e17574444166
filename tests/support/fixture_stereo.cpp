#include "fixture_stereo.h"

#include <stdexcept>
#include <string>
#include <tuple>

#include "fixture_images.h"

namespace shrinkwell::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

void PutLe(Bytes& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void AppendLe(Bytes& out, std::uint32_t value, int bytes) {
  out.resize(out.size() + bytes);
  PutLe(out, out.size() - bytes, value, bytes);
}

// A little-endian IFD field whose value fits in it.
void Field(Bytes& tiff, unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
  AppendLe(tiff, tag, 2), AppendLe(tiff, type, 2), AppendLe(tiff, count, 4);
  AppendLe(tiff, value, 4);
}

// The attribute IFD at tiff.size() for the picture numbered `individual`: MPFVersion,
// MPIndividualNum, BaseViewpointNum, ConvergenceAngle and BaselineLength (two rationals,
// placed right after the IFD).
void AttributeIfd(Bytes& tiff, std::uint32_t individual) {
  const std::size_t ifd = tiff.size();
  const std::size_t values = ifd + 2 + 5 * 12 + 4;
  AppendLe(tiff, 5, 2);
  Field(tiff, 0xB000, 7, 4, '0' | '1' << 8 | '0' << 16 | '0' << 24);  // MPFVersion "0100"
  Field(tiff, 0xB101, 4, 1, individual);                              // MPIndividualNum
  Field(tiff, 0xB204, 4, 1, 1);                                       // BaseViewpointNum
  Field(tiff, 0xB205, 10, 1, static_cast<std::uint32_t>(values));     // ConvergenceAngle
  Field(tiff, kStereoBaselineTag, 5, 1, static_cast<std::uint32_t>(values + 8));  // Baseline
  AppendLe(tiff, 0, 4);                                                           // no next IFD
  AppendLe(tiff, 0, 4), AppendLe(tiff, 1, 4);                                     // 0/1 degrees
  AppendLe(tiff, kStereoBaselineMm, 4), AppendLe(tiff, 1, 4);
}

// The APP2 segment of `tiff`.
Bytes MpfSegment(const Bytes& tiff) {
  Bytes out = {0xFF, 0xE2, 0, 0, 'M', 'P', 'F', 0};
  out.insert(out.end(), tiff.begin(), tiff.end());
  if (out.size() - 2 > 0xFFFF) throw std::invalid_argument("an MPF segment of over 64 KiB");
  out[2] = static_cast<std::uint8_t>((out.size() - 2) >> 8);
  out[3] = static_cast<std::uint8_t>(out.size() - 2);
  return out;
}

// Just past `jpeg`'s application segments after SOI.
std::size_t AfterApplicationSegments(const Bytes& jpeg) {
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] >= 0xE0 &&
         jpeg[at + 1] <= 0xEF) {
    at += 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
  }
  return at;
}

Bytes Inserted(const Bytes& jpeg, const Bytes& segment, std::size_t at) {
  Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
  out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
  return out;
}

// The first picture's MPF TIFF: header, the index IFD, the attribute IFD, then the entries.
Bytes IndexTiff(std::uint32_t first_size, std::uint32_t second_size, std::uint32_t second_offset) {
  Bytes tiff = {'I', 'I', 42, 0};
  AppendLe(tiff, 8, 4);
  AppendLe(tiff, 3, 2);
  Field(tiff, 0xB000, 7, 4, '0' | '1' << 8 | '0' << 16 | '0' << 24);
  Field(tiff, 0xB001, 4, 1, 2);
  const std::size_t entries_field = tiff.size();
  Field(tiff, 0xB002, 7, 32, 0);  // its offset once known
  AppendLe(tiff, static_cast<std::uint32_t>(tiff.size() + 4), 4);
  AttributeIfd(tiff, 1);
  PutLe(tiff, entries_field + 8, static_cast<std::uint32_t>(tiff.size()), 4);
  for (const auto& [attribute, size, offset] :
       {std::tuple{kStereoFirstAttribute, first_size, 0u},
        std::tuple{kStereoSecondAttribute, second_size, second_offset}}) {
    AppendLe(tiff, attribute, 4), AppendLe(tiff, size, 4), AppendLe(tiff, offset, 4);
    AppendLe(tiff, 0, 4);  // no dependent images
  }
  return tiff;
}

}  // namespace

Bytes StereoMpo(const Bytes& left, const Bytes& right) {
  Bytes second_tiff = {'I', 'I', 42, 0};
  AppendLe(second_tiff, 8, 4);
  AttributeIfd(second_tiff, 2);
  const Bytes second = Inserted(right, MpfSegment(second_tiff), AfterApplicationSegments(right));
  // Sizes and offsets take the same room whatever their values: the first picture's size
  // is known from a draft.
  const std::size_t at = AfterApplicationSegments(left);
  const std::size_t tiff_at = at + 8;  // the TIFF header, past the marker, length and "MPF\0"
  const auto first_with = [&](std::uint32_t first_size) {
    const auto offset = static_cast<std::uint32_t>(first_size - tiff_at);
    return Inserted(
        left, MpfSegment(IndexTiff(first_size, static_cast<std::uint32_t>(second.size()), offset)),
        at);
  };
  const std::size_t first_size = first_with(0).size();
  Bytes out = first_with(static_cast<std::uint32_t>(first_size));
  out.insert(out.end(), second.begin(), second.end());
  return out;
}

StereoPhoto MakeStereoPhoto(int width, int height) {
  StereoPhoto photo;
  photo.left = JpegBytes(MakeConstant(width, height, 200, 40, 40));
  photo.right = JpegBytes(MakeConstant(width, height, 40, 40, 200));
  photo.file = StereoMpo(photo.left, photo.right);
  return photo;
}

int EyeOf(const Image& picture) {
  if (picture.width == 0 || picture.height == 0) return 0;
  const std::uint8_t* middle = picture.Row(picture.height / 2) + picture.width / 2 * kBytesPerPixel;
  if (middle[0] > 150 && middle[2] < 90) return -1;
  if (middle[2] > 150 && middle[0] < 90) return 1;
  return 0;
}

}  // namespace shrinkwell::testing
