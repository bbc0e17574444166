#include "photo/photo_copy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <optional>

#include "fs/atomic_write.h"
#include "image/codec/image_decoder.h"
#include "image/codec/image_encoder.h"
#include "image/pixels/area_resampler.h"
#include "image/pixels/orientation.h"
#include "image/stamp/output_stamp.h"
#include "photo/chroma_choice.h"
#include "photo/photo_stamp.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Big32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// The segments before the first SOS without APP1 and APP13; from SOS on, every byte as it
// was (the scans, and whatever follows the picture).
bool StripJpeg(Bytes& bytes) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
  Bytes kept(bytes.begin(), bytes.begin() + 2);
  std::size_t at = 2;
  for (;;) {
    if (at + 4 > bytes.size() || bytes[at] != 0xFF) return false;
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA) break;  // SOS
    if (marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) return false;
    const std::size_t length = (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
    if (length < 2 || at + 2 + length > bytes.size()) return false;
    const bool camera = marker == 0xE1 || marker == 0xED;
    if (!camera) kept.insert(kept.end(), bytes.begin() + at, bytes.begin() + at + 2 + length);
    at += 2 + length;
  }
  kept.insert(kept.end(), bytes.begin() + at, bytes.end());
  bytes.swap(kept);
  return true;
}

// Every chunk but eXIf and the text chunks (where XMP and the camera's words live).
bool StripPng(Bytes& bytes) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return false;
  Bytes kept(bytes.begin(), bytes.begin() + 8);
  std::size_t at = 8;
  bool ended = false;
  while (!ended) {
    if (at + 12 > bytes.size()) return false;
    const std::uint64_t length = Big32(&bytes[at]);
    if (length > bytes.size() - at - 12) return false;
    const std::string_view type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    const std::size_t end = at + 12 + static_cast<std::size_t>(length);
    ended = type == "IEND";
    if (type != "eXIf" && type != "tEXt" && type != "zTXt" && type != "iTXt") {
      kept.insert(kept.end(), bytes.begin() + at, bytes.begin() + end);
    }
    at = end;
  }
  bytes.swap(kept);
  return true;
}

// The photo decoded whole and upright, encoded anew in its own format at the run's quality
// (a JPEG with the run's scans and chroma).
bool Reencoded(std::span<const std::uint8_t> photo, ImageFormat format,
               const ShrinkSettings& settings, Bytes& out, std::string& error) {
  ByteBuffer bytes(photo.begin(), photo.end());
  auto decoder = OpenImageDecoder(bytes, error);
  if (!decoder) return false;
  const ImageInfo info = decoder->Info();
  AreaResampler whole(info.width, info.height);
  if (!decoder->ReadRows(whole, info.width, info.height, error)) return false;
  decoder.reset();
  const Image upright = ApplyOrientation(whole.Take(), info.orientation);
  EncodeSettings encode{.quality = settings.m_nQuality,
                        .max_effort = settings.m_eEffort == EncodeEffort::kMax,
                        .progressive = settings.m_bProgressive,
                        .full_chroma = WholeChroma(settings.m_eChroma, photo)};
  return EncodeImage(upright, format, out, error, encode);
}

PhotoOutcome Failed(PhotoOutcome outcome, std::string detail) {
  outcome.status = PhotoStatus::kSaveFailed;
  outcome.pass_reason = PassReason::kNone;
  outcome.detail = std::move(detail);
  return outcome;
}

}  // namespace

bool CopiesUnreduced(const ShrinkSettings& settings) {
  return !settings.m_strOutputFolder.empty() && !settings.m_bOverwrite && !settings.m_bReducedOnly;
}

OutputTarget CopyTargetOf(const OutputTarget& planned, const PhotoLocation& photo) {
  OutputTarget copy = planned;
  const std::size_t slash = planned.path.rfind('/');
  copy.path = planned.path.substr(0, slash + 1) + photo.name;
  copy.name = photo.name;
  return copy;
}

bool StripCameraInformation(std::vector<std::uint8_t>& bytes, ImageFormat format) {
  switch (format) {
    case ImageFormat::kJpeg:
      return StripJpeg(bytes);
    case ImageFormat::kPng:
      return StripPng(bytes);
    default:
      return false;
  }
}

PhotoOutcome CopyUnreduced(const PhotoLocation& photo, const ShrinkSettings& settings,
                           const PhotoFile& file, const OutputTarget& planned,
                           std::span<const std::uint8_t> bytes, PhotoOutcome passed,
                           WrittenFiles& written) {
  const ImageFormat format = SniffFormat(bytes);
  if (format == ImageFormat::kGif || format == ImageFormat::kUnknown) return passed;
  const OutputTarget target = CopyTargetOf(planned, photo);
  PhotoOutcome outcome = passed;
  outcome.output_path = target.path;
  std::string error;
  Bytes copy(bytes.begin(), bytes.end());
  if (!settings.m_bKeepMetadata && format != ImageFormat::kBmp &&
      !StripCameraInformation(copy, format)) {
    copy.clear();
    if (!Reencoded(bytes, format, settings, copy, error)) return Failed(outcome, error);
  }
  const OutputStamp stamp =
      PhotoStamp(file, settings, passed.width, passed.height, passed.width, passed.height);
  if (!StampOutput(copy, format, stamp, error)) return Failed(outcome, error);

  // A file already there is replaced only when this program wrote it.
  bool create_only = false;
  struct stat existing {};
  if (!target.folder ||
      ::fstatat(target.folder->fd(), target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
    create_only = true;
  } else if (!ReadOutputStamp(*target.folder, target.name)) {
    return Failed(outcome, "a file this program did not write is in the way");
  }
  outcome.pass_reason = PassReason::kCopied;
  if (settings.m_bDryRun) {
    if (!TargetLooksWritable(photo, settings, target, error)) return Failed(outcome, error);
    outcome.new_kb = static_cast<double>(copy.size()) / 1024.0;
    return outcome;
  }
  const auto folder =
      target.folder ? target.folder : OpenTargetFolder(photo, settings, target, true, error);
  if (!folder) return Failed(outcome, error);
  const WriteResult write = WriteFileAtomically(*folder, target.name, copy, file.info, false,
                                                written, nullptr, create_only);
  if (!write.ok) return Failed(outcome, write.error);
  outcome.new_kb = static_cast<double>(write.size) / 1024.0;
  return outcome;
}

}  // namespace shrinkwell
