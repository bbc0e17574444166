#include "image/jpeg_extras/jpeg_extras.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "image/jpeg/jpeg_frame.h"
#include "image/jpeg/jpeg_layout.h"
#include "image/jpeg_extras/fotostation_trailer.h"
#include "image/jpeg_extras/maker_note_preview.h"
#include "image/jpeg_extras/mpf_index.h"
#include "image/jpeg_extras/seft_trailer.h"
#include "image/metadata/jpeg_xmp.h"
#include "text_format.h"

namespace shrinkwell {
namespace {

constexpr std::uint32_t kLargeThumbnailVga = 0x010001, kLargeThumbnailFullHd = 0x010002;

struct Range {
  std::size_t begin = 0, end = 0;
};

bool IsPadding(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](std::uint8_t b) { return b == 0x00 || b == 0xFF; });
}

// Bytes of no known structure after the picture, up to this many in all, are dropped as
// padding is. What is met there in practice is a byte or two (a newline an editor or a
// transfer added, a cut-off marker) or the closing boundary line of a web form's upload,
// at most 78 bytes (RFC 2046: CRLF, "--", a boundary of at most 70 characters, "--", CRLF).
// Every structure a camera or a program appends (a preview, a record, a video) is kilobytes.
constexpr std::size_t kMaxStrayBytes = 128;

// The bytes of `gap` from its first to its last that is not padding; 0 for padding alone.
std::size_t StrayBytes(std::span<const std::uint8_t> gap) {
  auto is_data = [](std::uint8_t b) { return b != 0x00 && b != 0xFF; };
  const auto first = std::find_if(gap.begin(), gap.end(), is_data);
  if (first == gap.end()) return 0;
  const auto last = std::find_if(gap.rbegin(), gap.rend(), is_data);
  return static_cast<std::size_t>(last.base() - first);
}

// What a photo manager's records become: previews dropped, the IPTC record kept for the
// output's IPTC, crop and rotation settings dropped (they describe the photo as it was);
// a record of another type is data this program does not know.
void SortFotoStationRecords(std::span<const std::uint8_t> photo, const FotoStationTrailer& trailer,
                            JpegExtras& extras) {
  for (const FotoStationRecord& record : trailer.records) {
    switch (static_cast<FotoStationRecordType>(record.type)) {
      case FotoStationRecordType::kThumbnail:
      case FotoStationRecordType::kPreview:
        ++extras.previews;
        break;
      case FotoStationRecordType::kIptc:
        extras.trailer_iptc.assign(photo.begin() + record.begin,
                                   photo.begin() + record.begin + record.size);
        break;
      case FotoStationRecordType::kSoftEdit:
        ++extras.manager_edits;
        break;
      default:
        extras.unknown_bytes += record.size + 10;
    }
  }
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", value);
  return text;
}

// A camera's preview appended right after the picture (Minolta and Konica cameras, for
// one, name it in their maker note): whole JPEG pictures, each smaller on both sides than
// the photo, with nothing but padding around them. Answers where what follows them begins.
std::size_t SkipAppendedPreviews(std::span<const std::uint8_t> photo, std::size_t at,
                                 std::size_t limit, const JpegFrame& photo_frame,
                                 std::vector<Range>& previews) {
  for (;;) {
    std::size_t next = at;
    while (next < limit && (photo[next] == 0x00 || photo[next] == 0xFF) &&
           !(photo[next] == 0xFF && next + 1 < limit && photo[next + 1] == 0xD8)) {
      ++next;
    }
    if (next + 2 > limit || photo[next] != 0xFF || photo[next + 1] != 0xD8) return at;
    const auto candidate = photo.subspan(next, limit - next);
    const auto end = JpegPictureEnd(candidate);
    const auto frame = ReadJpegFrame(candidate);
    if (!end || !frame || frame->width >= photo_frame.width || frame->height >= photo_frame.height)
      return at;
    previews.push_back({next, next + *end});
    at = next + *end;
  }
}

// Where the XMP places the video, last in the file, with the padding it declares around it,
// which is carried with it so that the output's XMP still describes it.
struct PlacedVideo {
  std::size_t begin = 0;  // of the padding before the video
  // Motion Photo: the Item:Padding of the item before the video in the directory (0 when it
  // gives none), between that item's end and the video; the older form has none.
  std::size_t padding_before = 0;
  std::size_t padding_after = 0;  // the video's own Item:Padding, at the end of the file
};

constexpr const char* kMotionLengthsDisagree =
    "the lengths its Motion Photo's XMP gives do not match the bytes after its picture";

// Nullopt when the XMP places no video, or (with `mismatch` set) places it where it cannot
// be: reaching into the picture. An Item:Padding of the video's own lies after it, at the
// end of the file, and stays in the tail carried.
std::optional<PlacedVideo> GoogleVideo(const PhoneXmp& xmp, std::size_t picture_end,
                                       std::size_t size, std::string& mismatch) {
  std::size_t length = 0, after = 0;
  PlacedVideo placed;
  if (xmp.motion_photo) {
    for (std::size_t i = 0; i < xmp.items.size(); ++i) {
      if (xmp.items[i].semantic != "MotionPhoto") continue;
      length = xmp.items[i].length;
      after = xmp.items[i].padding;
      if (i > 0) placed.padding_before = xmp.items[i - 1].padding;
      break;
    }
  } else if (xmp.micro_video) {
    length = xmp.micro_video_offset;
  }
  if (length == 0) return std::nullopt;
  const std::size_t after_picture = size - picture_end;
  if (length > after_picture || after > after_picture - length ||
      placed.padding_before > after_picture - length - after) {
    mismatch = kMotionLengthsDisagree;
    return std::nullopt;
  }
  placed.begin = size - after - length - placed.padding_before;
  placed.padding_after = after;
  return placed;
}

}  // namespace

JpegExtras ReadJpegExtras(std::span<const std::uint8_t> photo) {
  JpegExtras extras;
  const auto picture_end = JpegPictureEnd(photo);
  if (!picture_end || *picture_end == photo.size()) return extras;
  const std::size_t end = *picture_end;
  extras.xmp = ReadPhoneXmp(ReadJpegXmp(photo.first(end)).main);

  std::optional<Range> gain_map, other_eye;
  std::vector<Range> dropped;  // previews
  const MpfIndex mpf = ReadMpfIndex(photo);
  if (mpf.present && !mpf.valid) {
    extras.unknown = "its multi-picture index is damaged";
    return extras;
  }
  for (std::size_t i = 1; i < mpf.pictures.size(); ++i) {
    const MpfPicture& picture = mpf.pictures[i];
    const Range range{picture.begin, picture.begin + picture.size};
    const std::uint32_t type = picture.attribute & kMpfTypeMask;
    const auto bytes = photo.subspan(range.begin, range.end - range.begin);
    if (range.begin < end) {
      extras.unknown = "its multi-picture index places a picture inside the first";
      return extras;
    }
    if (type == kLargeThumbnailVga || type == kLargeThumbnailFullHd) {
      dropped.push_back(range);
      ++extras.previews;
    } else if (type == kMpfDisparity && !other_eye && !gain_map) {
      other_eye = range;
      extras.primary_attribute = mpf.pictures[0].attribute;
      extras.other_eye_attribute = picture.attribute;
      extras.primary_fields = mpf.primary_fields;
    } else if (!gain_map && !other_eye && !extras.xmp.gain_map_version.empty() &&
               !ReadPhoneXmp(ReadJpegXmp(bytes).main).gain_map_version.empty()) {
      gain_map = range;
      extras.primary_attribute = mpf.pictures[0].attribute;
      extras.gain_map_attribute = picture.attribute;
    } else {
      extras.unknown = "it holds a further picture of a kind this program cannot carry "
                       "(multi-picture type " + Hex(type) + ")";
      return extras;
    }
  }

  // The video, and a SEFT trailer, keep their places counted from the end of the file.
  const std::optional<PlacedVideo> video =
      GoogleVideo(extras.xmp, end, photo.size(), extras.unknown);
  if (!extras.unknown.empty()) return extras;
  if (video && (!IsPadding(photo.subspan(video->begin, video->padding_before)) ||
                !IsPadding(photo.last(video->padding_after)))) {
    extras.unknown = kMotionLengthsDisagree;
    return extras;
  }
  std::optional<std::size_t> tail;
  if (video) tail = video->begin;
  extras.motion = tail.has_value();
  if (const auto seft = FindSeftTrailer(photo, end)) {
    tail = std::min(tail.value_or(seft->begin), seft->begin);
    extras.seft = true;
    extras.motion = extras.motion || seft->motion;
    extras.seft_metadata_only = seft->metadata_only && *tail == seft->begin;
    extras.seft_utc_millis = seft->utc_millis;
  }

  // A preview the photo's maker note places after the picture, and a photo manager's
  // records at the end of the file, are known parts too.
  if (const auto preview = FindMakerNotePreview(photo, end)) {
    dropped.push_back({preview->begin, preview->end});
    ++extras.previews;
  }
  if (!tail) {
    if (const auto trailer = FindFotoStationTrailer(photo, end)) {
      dropped.push_back({trailer->begin, photo.size()});
      SortFotoStationRecords(photo, *trailer, extras);
    }
  }

  // What lies between the known parts, and after them, is padding, or stray bytes.
  std::vector<Range> known = dropped;
  if (gain_map) known.push_back(*gain_map);
  if (other_eye) known.push_back(*other_eye);
  if (tail) known.push_back({*tail, photo.size()});
  std::sort(known.begin(), known.end(),
            [](const Range& a, const Range& b) { return a.begin < b.begin; });
  // Between them, and after them, a camera's appended previews are dropped like MPF ones.
  const auto photo_frame = ReadJpegFrame(photo);
  std::vector<Range> appended;
  auto skip_previews = [&](std::size_t from, std::size_t limit) {
    return photo_frame ? SkipAppendedPreviews(photo, from, limit, *photo_frame, appended) : from;
  };
  std::size_t at = end, stray = 0;
  for (const Range& range : known) {
    if (range.begin < at) {
      extras.unknown = "the parts after the end of its picture overlap";
      return extras;
    }
    at = skip_previews(at, range.begin);
    const auto gap = photo.subspan(at, range.begin - at);
    // Nothing before the video but the padding its directory declares: a length a few
    // bytes off would otherwise take the video's first bytes (an MP4 begins with zeros) for
    // padding and drop them.
    if (video && range.begin == video->begin && !gap.empty()) {
      extras.unknown = kMotionLengthsDisagree;
      return extras;
    }
    stray += StrayBytes(gap);
    at = range.end;
  }
  at = skip_previews(at, photo.size());
  stray += StrayBytes(photo.subspan(at));
  extras.previews += static_cast<int>(appended.size());
  if (stray > kMaxStrayBytes || extras.unknown_bytes > 0) {
    extras.unknown = "it holds " + CountOf(stray + extras.unknown_bytes, "byte", "bytes") +
                     " after the end of its picture that this program does not know how to "
                     "carry (--drop-trailing drops them)";
    extras.unknown_bytes += stray;
  } else {
    extras.stray_bytes = stray;
  }
  if (gain_map) {
    extras.gain_map.assign(photo.begin() + gain_map->begin, photo.begin() + gain_map->end);
  }
  if (other_eye) {
    extras.other_eye.assign(photo.begin() + other_eye->begin, photo.begin() + other_eye->end);
  }
  if (tail) extras.tail.assign(photo.begin() + *tail, photo.end());
  return extras;
}

}  // namespace shrinkwell
