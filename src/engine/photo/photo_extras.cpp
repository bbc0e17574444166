#include "photo/photo_extras.h"

#include <algorithm>

#include "image/codec/heif_auxiliary.h"
#include "image/jpeg/jpeg_frame.h"
#include "image/jpeg_extras/gain_map.h"
#include "image/jpeg_extras/jpeg_extras.h"
#include "image/jpeg_extras/seft_trailer.h"
#include "image/jpeg_extras/stereo_eye.h"
#include "text_format.h"

namespace shrinkwell {
namespace {

const char* FormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::kWebp: return "WebP";
    case ImageFormat::kAvif: return "AVIF";
    case ImageFormat::kHeif: return "HEIF";
    case ImageFormat::kJxl: return "JPEG XL";
    case ImageFormat::kPng: return "PNG";
    case ImageFormat::kTiff: return "TIFF";
    case ImageFormat::kBmp: return "BMP";
    default: return "JPEG";
  }
}

void Add(std::string& list, const std::string& item) {
  if (!item.empty()) list += (list.empty() ? "" : "; ") + item;
}

std::string Describe(const HeifAuxiliary& aux) {
  std::string what;
  if (aux.depth_maps > 0) what = aux.depth_maps == 1 ? "a depth map" : std::to_string(aux.depth_maps) + " depth maps";
  if (!aux.types.empty()) {
    std::string types;
    for (const std::string& type : aux.types) types += (types.empty() ? "" : ", ") + type;
    if (!what.empty()) what += " and ";
    what += (aux.types.size() == 1 ? std::string("an auxiliary image") :
                                     std::to_string(aux.types.size()) + " auxiliary images") +
            " (" + types + ")";
  }
  return what;
}

ExtrasVerdict WeighHeifExtras(std::span<const std::uint8_t> photo, const ShrinkSettings& settings,
                              bool over_photo) {
  ExtrasVerdict verdict;
  const HeifAuxiliary aux = ReadHeifAuxiliary(photo);
  if (aux.Empty()) return verdict;
  const std::string what = Describe(aux);
  if (!over_photo) {
    verdict.dropped = what + " not in the output: the photo beside it keeps " +
                      (aux.depth_maps + aux.types.size() == 1 ? "it" : "them");
  } else if (aux.OnlyGainMaps() && settings.m_bDropHdr) {
    verdict.dropped = "HDR gain map dropped (--drop-hdr)";
  } else {
    verdict.cannot_carry = "it holds " + what + ", which this program cannot write into " +
                           "the file that replaces it" +
                           (aux.OnlyGainMaps() ? " (--drop-hdr drops a gain map)" : "");
  }
  return verdict;
}

std::string Sides(const JpegFrame& frame) {
  return std::to_string(frame.width) + "x" + std::to_string(frame.height);
}

// The other eye of a stereo pair reduced into `carried`; or why it cannot go.
std::string FitOtherEye(std::span<const std::uint8_t> photo, const JpegExtras& extras,
                        const ShrinkSettings& settings, const PrimaryFit& primary,
                        ImageFormat output, CarriedExtras& carried) {
  if (output != ImageFormat::kJpeg) {
    return "it is a stereo photo (a picture for each eye), and " +
           WithArticle(std::string(FormatName(output)) + " output") +
           " cannot hold its second picture";
  }
  const auto first = ReadJpegFrame(photo);
  const auto second = ReadJpegFrame(extras.other_eye);
  if (!first || !second) return "the second picture of its stereo pair cannot be read";
  if (first->width != second->width || first->height != second->height) {
    return "it is a stereo photo whose two pictures differ in size (" + Sides(*first) + " and " +
           Sides(*second) + "), so that no one size fits both";
  }
  const bool by_scale = primary.stored_width <= 0 || primary.stored_height <= 0;
  EyeFit fit;
  const auto at_scale = [&](int side) { return std::max(1, static_cast<int>(side * primary.scale)); };
  fit.width = by_scale ? at_scale(first->width) : primary.stored_width;
  fit.height = by_scale ? at_scale(first->height) : primary.stored_height;
  fit.orientation = primary.orientation;
  fit.keep_metadata = settings.m_bKeepMetadata;
  fit.strip_gps = settings.m_bStripGps;
  std::string error;
  if (!ReduceOtherEye(extras.other_eye, fit, carried.other_eye.emplace(), error)) {
    carried.other_eye.reset();
    return "the second picture of its stereo pair cannot be carried (" + error + ")";
  }
  carried.primary_attribute = extras.primary_attribute;
  carried.other_eye_attribute = extras.other_eye_attribute;
  carried.primary_fields = extras.primary_fields;
  return {};
}

}  // namespace

ExtrasVerdict WeighPhotoExtras(std::span<const std::uint8_t> photo, const ShrinkSettings& settings,
                               const PrimaryFit& primary, ImageFormat output, bool over_photo) {
  ExtrasVerdict verdict;
  if (output == ImageFormat::kUnknown) return verdict;  // the photo has no output to weigh for
  if (photo.size() < 2 || photo[0] != 0xFF || photo[1] != 0xD8) {
    return WeighHeifExtras(photo, settings, over_photo);
  }
  JpegExtras extras = ReadJpegExtras(photo);
  if (extras.Empty()) return verdict;
  if (extras.unknown_bytes > 0 && settings.m_bDropTrailing) {
    Add(verdict.dropped, CountOf(extras.unknown_bytes, "byte", "bytes") +
                             " after the picture dropped (--drop-trailing)");
  } else if (!extras.unknown.empty()) {
    verdict.cannot_carry = extras.unknown;
    if (extras.unknown_bytes > 0) verdict.uncarried = UncarriedPart::kUnknownTrailing;
    return verdict;
  }
  const std::string into = WithArticle(std::string(FormatName(output)) + " output");
  CarriedExtras carried;
  carried.xmp = extras.xmp;
  if (extras.stray_bytes > 0) {
    Add(verdict.unasked, CountOf(extras.stray_bytes, "stray byte", "stray bytes") +
                             " after the picture dropped, as padding");
  }
  if (extras.manager_edits > 0) {
    Add(verdict.unasked, "the photo manager's crop and rotation settings dropped (they "
                         "describe the photo as it was)");
  }
  Add(verdict.dropped, verdict.unasked);
  verdict.trailer_iptc = std::move(extras.trailer_iptc);
  if (extras.previews > 0) {
    Add(verdict.dropped, std::to_string(extras.previews) +
                             (extras.previews == 1 ? " camera preview picture" : " camera preview pictures") +
                             " dropped (made from the photo by the camera)");
  }
  if (extras.HasGainMap()) {
    if (settings.m_bDropHdr) {
      carried.gain_map_dropped = true;
      Add(verdict.dropped, "HDR gain map dropped (--drop-hdr)");
    } else if (output != ImageFormat::kJpeg) {
      verdict.cannot_carry = "it is an Ultra HDR photo, and " + into +
                             " cannot carry its gain map (--drop-hdr drops it)";
      verdict.uncarried = UncarriedPart::kGainMap;
      return verdict;
    } else {
      const GainMapFit fit{primary.scale, primary.orientation, settings.m_nQuality};
      std::string error;
      if (!ReduceGainMap(extras.gain_map, fit, carried.gain_map, error)) {
        verdict.cannot_carry = "its HDR gain map cannot be read (" + error +
                               "; --drop-hdr drops it)";
        verdict.uncarried = UncarriedPart::kGainMap;
        return verdict;
      }
      carried.primary_attribute = extras.primary_attribute;
      carried.gain_map_attribute = extras.gain_map_attribute;
    }
  }
  if (extras.IsStereoPair()) {
    verdict.cannot_carry = FitOtherEye(photo, extras, settings, primary, output, carried);
    if (!verdict.cannot_carry.empty()) {
      const bool one_picture = output != ImageFormat::kJpeg;
      verdict.uncarried = one_picture ? UncarriedPart::kStereoPair : UncarriedPart::kOther;
      return verdict;
    }
  }
  if (!extras.tail.empty()) {
    if (extras.motion && settings.m_bDropMotion) {
      carried.motion_dropped = true;
      if (extras.seft) carried.tail = SeftWithoutMotion(extras.tail);
      Add(verdict.dropped, "Motion Photo video dropped (--drop-motion), " +
                               CountOf(extras.tail.size() - carried.tail.size(), "byte", "bytes"));
    } else {
      carried.tail = std::move(extras.tail);
    }
    if (!carried.tail.empty() && output != ImageFormat::kJpeg && extras.seft_metadata_only) {
      carried.tail.clear();
      const std::string note = "the phone maker's trailer dropped (" + into +
                               " cannot carry it, and it holds only metadata such as the "
                               "time of capture)";
      Add(verdict.unasked, note);
      Add(verdict.dropped, note);
      verdict.dropped_capture_millis = extras.seft_utc_millis;
    }
    if (!carried.tail.empty() && output != ImageFormat::kJpeg) {
      const bool video = extras.motion && !carried.motion_dropped;
      verdict.cannot_carry =
          video ? "it is a Motion Photo, and " + into + " cannot carry its video (--drop-motion drops it)"
                : "it holds a phone maker's trailer after its picture that " + into + " cannot carry";
      if (video) verdict.uncarried = UncarriedPart::kMotionVideo;
      return verdict;
    }
  }
  verdict.carried = std::move(carried);
  return verdict;
}

}  // namespace shrinkwell
