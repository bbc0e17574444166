#include "image/jpeg_extras/stereo_eye.h"

#include <string_view>

#include "image/jpeg/jpeg_layout.h"
#include "image/jpeg/jpeg_markers.h"
#include "image/jpeg_extras/following_picture.h"
#include "image/metadata/photo_metadata.h"

namespace shrinkwell {
namespace {

constexpr std::string_view kMpfHeader{"MPF\0", 4};

// The eye's own MPF segment, whole (marker to end); empty when it has none. Its offsets
// count from its own TIFF header, so it reads the same wherever it goes.
std::vector<std::uint8_t> OwnMpfSegment(std::span<const std::uint8_t> eye) {
  for (const JpegSegment& segment : JpegHeaderSegments(eye)) {
    if (segment.marker == jpeg_marker::kApp2 && segment.payload.starts_with(kMpfHeader)) {
      return {eye.begin() + segment.begin, eye.begin() + segment.end()};
    }
  }
  return {};
}

}  // namespace

bool ReduceOtherEye(std::span<const std::uint8_t> eye, const EyeFit& fit, ReducedEye& out,
                    std::string& error) {
  const FollowingFit following{
      .width = fit.width, .height = fit.height, .orientation = fit.orientation};
  if (!ReduceFollowingPicture(eye, following, out.image, error)) return false;
  out.metadata.reset();
  if (fit.keep_metadata) {
    out.metadata.emplace();
    if (!out.metadata->Read(eye, error)) {
      error = "its metadata: " + error;
      return false;
    }
  }
  out.strip_gps = fit.strip_gps;
  out.mpf_segment = OwnMpfSegment(eye);
  return true;
}

bool EncodeOtherEye(const ReducedEye& eye, const EncodeSettings& encode,
                    std::vector<std::uint8_t>& out, std::string& error) {
  EncodeSettings own = encode;
  own.metadata = nullptr;
  if (!EncodeImage(eye.image, ImageFormat::kJpeg, out, error, own)) return false;
  if (eye.metadata) {
    PhotoMetadata fitted = eye.metadata->Copy();
    const MetadataTarget target{ImageFormat::kJpeg, eye.image.width, eye.image.height,
                                eye.strip_gps};
    if (!fitted.Fit(target, error) || !fitted.WriteInto(out, error)) {
      error = "its metadata: " + error;
      return false;
    }
  }
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(AfterLeadingApplicationSegments(out)),
             eye.mpf_segment.begin(), eye.mpf_segment.end());
  return true;
}

}  // namespace shrinkwell
