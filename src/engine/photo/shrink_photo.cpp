#include "photo/shrink_photo.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <new>
#include <optional>
#include <vector>

#include "fs/atomic_write.h"
#include "fs/trash.h"
#include "image/codec/image_decoder.h"
#include "image/codec/image_encoder.h"
#include "image/stamp/output_stamp.h"
#include "image/metadata/photo_metadata.h"
#include "image/pixels/area_resampler.h"
#include "image/pixels/orientation.h"
#include "photo/chroma_choice.h"
#include "photo/earlier_work.h"
#include "photo/jpeg_restore.h"
#include "photo/jxl_recompress.h"
#include "photo/output_target.h"
#include "photo/photo_claim.h"
#include "photo/photo_copy.h"
#include "photo/photo_extras.h"
#include "photo/photo_file.h"
#include "photo/photo_stamp.h"
#include "photo/reduced_sides.h"
#include "photo/size_limit.h"
#include "photo/target_score.h"
#include "text_format.h"

namespace shrinkwell {
namespace {

// What decoding and reducing a photo gave: its outcome so far, with its sides and size
// filled in, and, unless the photo ended there (its outcome then final), the reduced image,
// upright, the photo's metadata when it is kept, and the parts beyond its picture that its
// output carries (with a word on those dropped).
struct Reduction {
  PhotoOutcome outcome;
  std::optional<Image> image;
  std::optional<PhotoMetadata> metadata;
  std::optional<CarriedExtras> extras;
  std::string extras_dropped;
  std::string extras_unasked;
  // A photo passed by for not being reduced, when the run copies such photos: its bytes.
  ByteBuffer unreduced;
  bool full_chroma = false;  // for a JPEG output (chroma_choice.h)
};

Reduction Ended(PhotoOutcome outcome, PhotoStatus status, std::string detail = {}) {
  return Reduction{Finished(std::move(outcome), status, std::move(detail)), std::nullopt,
                   std::nullopt, std::nullopt, {}, {}, {}};
}

// Reads and decodes the photo and reduces it by the scale, upright; when metadata is kept,
// reads it once the photo has decoded whole, before its bytes are let go. The photo ends
// here when it is unreadable, under the threshold, would get a side of 0, has metadata that
// cannot be read, or holds parts beyond its picture that its `output` cannot carry (it is
// left as it is rather than given an output without them).
Reduction DecodeAndReduce(const PhotoFile& file, const ShrinkSettings& settings,
                          const OutputTarget& output, PhotoOutcome outcome) {
  std::string error;
  ByteBuffer bytes;
  if (!ReadPhotoBytes(file, bytes, error)) return Ended(outcome, PhotoStatus::kReadFailed, error);
  auto decoder = OpenImageDecoder(bytes, error);
  if (!decoder) return Ended(outcome, PhotoStatus::kReadFailed, error);

  const ImageInfo image_info = decoder->Info();
  outcome.width = image_info.UprightWidth();
  outcome.height = image_info.UprightHeight();
  outcome.old_kb = static_cast<double>(file.info.st_size) / 1024.0;
  const ReducedSides sides = PlanReducedSides(settings, outcome.width, outcome.height);
  const bool handled =
      ReachesThreshold(settings, outcome.width, outcome.height) && !sides.fits_already;
  const int new_width = sides.width;
  const int new_height = sides.height;

  // A photo is judged only once it has decoded whole: a damaged one is a read failure even
  // when it would be passed by. Decoding at the smallest size proves that cheaply.
  if (!handled || new_width <= 0 || new_height <= 0) {
    DiscardingSink discard;
    if (!decoder->ReadRows(discard, 1, 1, error)) {
      return Ended(outcome, PhotoStatus::kReadFailed, error);
    }
    if (handled) {
      return Ended(outcome, PhotoStatus::kSaveFailed, "a side of the reduced photo is 0");
    }
    outcome.pass_reason = PassReason::kUnderThreshold;
    Reduction passed = Ended(outcome, PhotoStatus::kPassed);
    if (CopiesUnreduced(settings)) passed.unreduced = std::move(bytes);
    return passed;
  }

  // Reduce as stored, then turn the small result upright.
  const bool swap = SwapsSides(image_info.orientation);
  const int stored_width = swap ? new_height : new_width;
  const int stored_height = swap ? new_width : new_height;
  AreaResampler resampler(stored_width, stored_height);
  if (!decoder->ReadRows(resampler, stored_width, stored_height, error)) {
    return Ended(outcome, PhotoStatus::kReadFailed, error);
  }
  decoder.reset();
  const PrimaryFit primary{.scale = static_cast<double>(new_width) / outcome.width,
                           .orientation = image_info.orientation,
                           .stored_width = stored_width,
                           .stored_height = stored_height,
                           .full_chroma = WholeChroma(settings.m_eChroma, bytes)};
  ExtrasVerdict extras =
      WeighPhotoExtras(bytes, settings, primary, output.format, output.over_photo);
  if (!extras.cannot_carry.empty()) {
    outcome.pass_reason = PassReason::kCannotCarry;
    outcome.uncarried = extras.uncarried;
    return Ended(outcome, PhotoStatus::kPassed, extras.cannot_carry);
  }
  Reduction reduction{outcome, std::nullopt, std::nullopt, std::move(extras.carried),
                      std::move(extras.dropped), std::move(extras.unasked), {},
                      primary.full_chroma};
  if (settings.m_bKeepMetadata) {
    reduction.metadata.emplace();
    if (!reduction.metadata->Read(bytes, error) ||
        !reduction.metadata->AddIptc(extras.trailer_iptc, error) ||
        (extras.dropped_capture_millis &&
         !reduction.metadata->AddCaptureTime(*extras.dropped_capture_millis, error))) {
      return Ended(outcome, PhotoStatus::kSaveFailed, error);
    }
  }
  bytes = {};
  reduction.image = ApplyOrientation(resampler.Take(), image_info.orientation);
  reduction.outcome.new_width = reduction.image->width;
  reduction.outcome.new_height = reduction.image->height;
  return reduction;
}

// The metadata made true of the output, once, before any encode: for HEIF and AVIF what
// the encoder embeds. Null when none is kept.
bool FitMetadata(PhotoMetadata* metadata, const Image& reduced, const OutputTarget& target,
                 const ShrinkSettings& settings, std::string& error) {
  if (metadata == nullptr) return true;
  const MetadataTarget fit{target.format, reduced.width, reduced.height, settings.m_bStripGps};
  return metadata->Fit(fit, error);
}

// The bytes of the output file at `quality` (0: as the settings say): the encoded image, then
// the photo's metadata when it is kept (`metadata` not null and fitted; HEIF and AVIF take it
// while encoding) and what the header says of the parts beyond the picture (`extras` not
// null), then the stamp, the last change to the header, so that nothing placed later can
// move or hide it; the parts follow the picture, a stereo pair's other eye encoded as it is.
bool MakeOutputBytes(const Image& reduced, const OutputTarget& target,
                     const ShrinkSettings& settings, const OutputStamp& stamp,
                     const PhotoMetadata* metadata, const CarriedExtras* extras, int quality,
                     const std::function<bool()>& stop, std::vector<std::uint8_t>& encoded,
                     std::string& error) {
  // Beside the photo or in an output folder the format was chosen (--format); over the photo
  // it is the photo's own, whose encoder keeps its default quality.
  EncodeSettings encode{.quality = quality > 0 ? quality : settings.m_nQuality,
                        .max_effort = settings.m_eEffort == EncodeEffort::kMax,
                        .chosen_format = !target.over_photo,
                        .stop = stop,
                        .progressive = settings.m_bProgressive,
                        .full_chroma = target.full_chroma};
  if (metadata != nullptr) encode.metadata = metadata->Embedded();
  if (!EncodeImage(reduced, target.format, encoded, error, encode)) return false;
  if (metadata != nullptr && !metadata->WriteInto(encoded, error)) return false;
  if (extras != nullptr && !FitExtrasHeader(encoded, *extras, error)) return false;
  if (!StampOutput(encoded, target.format, stamp, error)) return false;
  if (extras == nullptr) return true;
  // A stereo pair's other eye at the first picture's quality, in every try: under a size
  // limit the whole file is weighed, and a viewer shows the two eyes alike.
  std::vector<std::uint8_t> other_eye;
  if (extras->other_eye && !EncodeOtherEye(*extras->other_eye, encode, other_eye, error)) {
    error = "the second picture of its stereo pair: " + error;
    return false;
  }
  return AppendExtras(encoded, *extras, other_eye, error);
}

OutputStamp StampFor(const PhotoOutcome& outcome, const PhotoFile& file,
                     const ShrinkSettings& settings) {
  return PhotoStamp(file, settings, outcome.width, outcome.height, outcome.new_width,
                    outcome.new_height);
}

// `image` area averaged down to `width` × `height`.
Image Smaller(const Image& image, int width, int height) {
  AreaResampler smaller(width, height);
  smaller.Begin(image.width, image.height);
  for (int y = 0; y < image.height; ++y) smaller.PushRow(image.Row(y));
  return smaller.Take();
}

// Under a size limit: the file at the largest quality that fits; when none fits and the sides
// may step down, the image (and a stereo pair's other eye in `extras`) made smaller by
// kLimitShrinkStep until one does. `metadata`, when kept, comes unfitted and leaves fitted to
// the image as written. False with the outcome
// final when the photo ends here (passed by, or failed).
bool MakeWithinLimit(Image& image, const OutputTarget& target, const ShrinkSettings& settings,
                     const PhotoFile& file, PhotoMetadata* metadata, CarriedExtras* extras,
                     const std::function<bool()>& stop, int ceiling, PhotoOutcome& outcome,
                     std::vector<std::uint8_t>& encoded) {
  const auto limit = static_cast<std::uint64_t>(settings.m_nMaxBytes);
  for (;;) {
    std::string error;
    std::optional<PhotoMetadata> fitted;
    if (metadata != nullptr) fitted = metadata->Copy();
    if (!FitMetadata(fitted ? &*fitted : nullptr, image, target, settings, error)) {
      outcome = Finished(outcome, PhotoStatus::kSaveFailed, error);
      return false;
    }
    const OutputStamp stamp = StampFor(outcome, file, settings);
    const FileAtQuality make = [&](int quality, std::vector<std::uint8_t>& out, std::string& why) {
      return MakeOutputBytes(image, target, settings, stamp, fitted ? &*fitted : nullptr,
                             extras, quality, stop, out, why);
    };
    LimitedFile found;
    if (!SearchQuality(ceiling, limit, make, found, error)) {
      outcome.abandoned = stop && stop();
      outcome = Finished(outcome, PhotoStatus::kSaveFailed, error);
      return false;
    }
    if (found.fits) {
      outcome.quality = found.quality;
      encoded = std::move(found.bytes);
      if (fitted) *metadata = std::move(*fitted);
      return true;
    }
    const int width = static_cast<int>(image.width * kLimitShrinkStep);
    const int height = static_cast<int>(image.height * kLimitShrinkStep);
    if (!settings.m_bMaxSizeShrink || std::min(width, height) < kMinLimitSide) {
      outcome.pass_reason = PassReason::kOverSizeLimit;
      outcome = Finished(
          outcome, PhotoStatus::kPassed,
          "it cannot be made " + FormatFixed(limit / 1024.0, 1) + " KB or smaller at " +
              std::to_string(image.width) + "x" + std::to_string(image.height) +
              ": the smallest result, at quality " + std::to_string(found.quality) + ", is " +
              FormatFixed(found.bytes.size() / 1024.0, 1) + " KB" +
              (settings.m_bMaxSizeShrink ? "" : " (--max-size-shrink lets the sides step down)"));
      outcome.new_width = outcome.new_height = 0;
      return false;
    }
    image = Smaller(image, width, height);
    // A stereo pair's other eye steps down with the first: both eyes keep one size.
    if (extras != nullptr && extras->other_eye) {
      extras->other_eye->image = Smaller(extras->other_eye->image, width, height);
    }
    outcome.new_width = width;
    outcome.new_height = height;
    outcome.stepped_scale = static_cast<double>(width) / outcome.width;
  }
}

// With a target score: the file at the lowest quality whose output meets it. Under a size
// limit the limit wins: when that file is larger, the largest quality below it that fits
// (with the sides stepping down as MakeWithinLimit lets them), and the outcome's score is
// the one that file reaches (kNoScore once the sides stepped down: there is nothing of that
// size to score against). `metadata` and `extras` as for MakeWithinLimit.
bool MakeAtTarget(Image& image, const OutputTarget& target, const ShrinkSettings& settings,
                  const PhotoFile& file, PhotoMetadata* metadata, CarriedExtras* extras,
                  const std::function<bool()>& stop, PhotoOutcome& outcome,
                  std::vector<std::uint8_t>& encoded) {
  std::string error;
  std::optional<PhotoMetadata> fitted;
  if (metadata != nullptr) fitted = metadata->Copy();
  if (!FitMetadata(fitted ? &*fitted : nullptr, image, target, settings, error)) {
    outcome = Finished(outcome, PhotoStatus::kSaveFailed, error);
    return false;
  }
  const OutputStamp stamp = StampFor(outcome, file, settings);
  const FileAtQuality make = [&](int quality, std::vector<std::uint8_t>& out, std::string& why) {
    return MakeOutputBytes(image, target, settings, stamp, fitted ? &*fitted : nullptr, extras,
                           quality, stop, out, why);
  };
  const ScoredFileAtQuality scored = ScoredAgainst(image, make);
  TargetedFile found;
  if (!SearchTargetQuality(settings.m_nTargetScore, scored, found, error)) {
    outcome.abandoned = stop && stop();
    outcome = Finished(outcome, PhotoStatus::kSaveFailed, error);
    return false;
  }
  outcome.encodes = found.encodes;
  const auto limit = static_cast<std::uint64_t>(settings.m_nMaxBytes);
  if (found.met && (limit == 0 || found.bytes.size() <= limit)) {
    outcome.quality = found.quality;
    outcome.score = found.score;
    encoded = std::move(found.bytes);
    if (fitted) *metadata = std::move(*fitted);
    return true;
  }
  if (limit == 0) {
    outcome.pass_reason = PassReason::kUnderTarget;
    outcome = Finished(outcome, PhotoStatus::kPassed,
                     "even quality " + std::to_string(found.quality) + " scores only " +
                         FormatFixed(found.score, 1) + ", under the target " +
                         std::to_string(settings.m_nTargetScore));
    outcome.new_width = outcome.new_height = 0;
    return false;
  }
  const int sides = image.width;
  if (!MakeWithinLimit(image, target, settings, file, metadata, extras, stop,
                       std::max(kMinLimitQuality, found.quality - 1), outcome, encoded)) {
    return false;
  }
  outcome.score = kNoScore;
  if (image.width == sides) {
    const ScoredFileAtQuality rescore = ScoredAgainst(image, [&encoded](int, auto& out, auto&) {
      out = encoded;
      return true;
    });
    std::vector<std::uint8_t> copy;
    if (!rescore(outcome.quality, copy, outcome.score, error)) outcome.score = kNoScore;
  }
  return true;
}

// What an undo of the run needs to know of this write.
WriteRecord RecordOfWrite(const ShrinkSettings& settings, const OutputTarget& target,
                          const WriteResult& write, const TrashStep* trash,
                          std::vector<std::string> made_folders) {
  WriteRecord record;
  record.root = target.in_output_folder ? settings.m_strOutputFolder : settings.m_strFolder;
  record.output = IdentityOf(write.info);
  if (trash != nullptr) {
    record.trashed = TrashedOriginal{trash->trash_path(), trash->entry(),
                                     IdentityOf(trash->entry_info())};
  }
  record.made_folders = std::move(made_folders);
  record.written_at = static_cast<std::int64_t>(std::time(nullptr));
  return record;
}

// The photo's way once it is reduced: encode, then write (or, in a dry run, judge whether
// the write could succeed). With `preview`, the bytes that would be written end there and
// nothing is judged or written.
PhotoOutcome WriteReduced(const PhotoLocation& photo, const ShrinkSettings& settings,
                          const PhotoFile& file, const OutputTarget& target, Reduction reduction,
                          WrittenFiles& written, const std::function<bool()>& stop,
                          std::vector<std::uint8_t>* preview) {
  PhotoOutcome& outcome = reduction.outcome;
  std::string error;
  outcome.output_path = target.path;
  bool create_only = false;
  if (!MayTakeTarget(target, create_only, error)) {
    return Finished(outcome, PhotoStatus::kSaveFailed, error);
  }
  PhotoMetadata* kept = reduction.metadata ? &*reduction.metadata : nullptr;
  CarriedExtras* extras = reduction.extras ? &*reduction.extras : nullptr;
  std::vector<std::uint8_t> encoded;
  if (settings.m_nTargetScore > 0) {
    if (!MakeAtTarget(*reduction.image, target, settings, file, kept, extras, stop, outcome,
                      encoded)) {
      return outcome;
    }
  } else if (settings.m_nMaxBytes > 0) {
    if (!MakeWithinLimit(*reduction.image, target, settings, file, kept, extras, stop,
                         CeilingQuality(target.format, settings, !target.over_photo), outcome,
                         encoded)) {
      return outcome;
    }
  } else if (!FitMetadata(kept, *reduction.image, target, settings, error)) {
    return Finished(outcome, PhotoStatus::kSaveFailed, error);
  } else if (!MakeOutputBytes(*reduction.image, target, settings,
                              StampFor(outcome, file, settings), kept, extras, 0, stop, encoded,
                              error)) {
    // Whatever failed once the run was stopped, the photo is left as though never begun.
    outcome.abandoned = stop && stop();
    return Finished(outcome, PhotoStatus::kSaveFailed, error);
  }
  reduction.image.reset();
  if (kept != nullptr) outcome.note = kept->note();
  if (!reduction.extras_dropped.empty()) {
    outcome.note += (outcome.note.empty() ? "" : "; ") + reduction.extras_dropped;
  }
  outcome.unasked = reduction.extras_unasked;

  if (settings.m_bSkipLarger && encoded.size() >= static_cast<std::uint64_t>(file.info.st_size)) {
    outcome.pass_reason = PassReason::kNotSmaller;
    outcome.new_width = outcome.new_height = 0;
    outcome.output_path.clear();  // nothing is written
    return Finished(outcome, PhotoStatus::kPassed);
  }
  if (preview != nullptr) {
    outcome.new_kb = static_cast<double>(encoded.size()) / 1024.0;
    *preview = std::move(encoded);
    return Finished(outcome, PhotoStatus::kDone);
  }
  if (settings.m_bDryRun) {
    if (!TargetLooksWritable(photo, settings, target, error)) {
      return Finished(outcome, PhotoStatus::kSaveFailed, error);
    }
    outcome.new_kb = static_cast<double>(encoded.size()) / 1024.0;
    return Finished(outcome, PhotoStatus::kDone);
  }
  WriteRecord record;
  const auto folder = target.folder ? target.folder
                                    : OpenTargetFolder(photo, settings, target, true, error,
                                                       &record.made_folders);
  if (!folder) return Finished(outcome, PhotoStatus::kSaveFailed, error);
  // Over the photo with the Trash chosen, the original goes there before it is replaced.
  TrashStep trash(UserTrashPlaces());
  const bool trashing = target.over_photo && settings.m_bTrash;
  const WriteResult write =
      WriteFileAtomically(*folder, target.name, encoded, file.info, target.over_photo, written,
                          trashing ? &trash : nullptr, create_only);
  if (!write.ok) return Finished(outcome, PhotoStatus::kSaveFailed, write.error);
  outcome.new_kb = static_cast<double>(write.size) / 1024.0;
  outcome.written = RecordOfWrite(settings, target, write, trashing ? &trash : nullptr,
                                  std::move(record.made_folders));
  return Finished(outcome, PhotoStatus::kDone);
}

const char* WhyThrown() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (...) {
    return "an unexpected error";
  }
}

// One photo's way, for a run (`preview` null) or for a look before it.
PhotoOutcome HandlePhoto(const PhotoLocation& photo, const ShrinkSettings& settings,
                         WrittenFiles& written, const std::function<bool()>& stop,
                         std::vector<std::uint8_t>* preview) {
  PhotoOutcome outcome;
  outcome.path = photo.path;
  // What throws (running out of memory may) fails the photo where it was: until it is
  // reduced it could not be read, after that it could not be saved.
  PhotoStatus failing = PhotoStatus::kReadFailed;
  try {
    std::string error;
    PhotoFile file;
    UniqueFd claim_lock;
    const PhotoClaim claim = OpenClaimedPhoto(photo, file, claim_lock, error);
    if (claim == PhotoClaim::kFailed) return Finished(outcome, PhotoStatus::kReadFailed, error);
    if (claim == PhotoClaim::kHeldElsewhere) {
      outcome.pass_reason = PassReason::kHeldElsewhere;
      return Finished(outcome, PhotoStatus::kPassed);
    }
    if (settings.m_bRestoreJpeg) return RestoreJpeg(photo, file, settings, written, outcome);
    OutputTarget target;
    std::string target_error;
    const bool has_target = PlanOutputTarget(photo, settings, target, target_error);
    // Over the photo, a JPEG XL file beside a JPEG that is still there was left by a run
    // stopped before the JPEG went: the photo is done again, not passed by as up to date.
    const bool judge_target = has_target && !target.replaces_photo;
    if (!settings.m_bReshrink) {
      if (auto passed = PassByEarlierWork(photo, file, settings, judge_target ? &target : nullptr)) {
        return *passed;
      }
    }
    if (settings.m_bLosslessJxl) {
      if (!has_target) return Finished(outcome, PhotoStatus::kSaveFailed, target_error);
      return RecompressJpeg(photo, file, settings, target, written, outcome);
    }
    Reduction reduction = DecodeAndReduce(file, settings, target, outcome);
    if (!reduction.image && !reduction.unreduced.empty() && has_target) {
      failing = PhotoStatus::kSaveFailed;
      return CopyUnreduced(photo, settings, file, target, reduction.unreduced, reduction.outcome,
                           written);
    }
    if (!reduction.image) return reduction.outcome;
    failing = PhotoStatus::kSaveFailed;
    outcome = reduction.outcome;
    if (!has_target) return Finished(outcome, PhotoStatus::kSaveFailed, target_error);
    target.full_chroma = reduction.full_chroma;
    return WriteReduced(photo, settings, file, target, std::move(reduction), written, stop,
                        preview);
  } catch (...) {
    return Finished(outcome, failing, WhyThrown());
  }
}

}  // namespace

PhotoOutcome ShrinkPhoto(const PhotoLocation& photo, const ShrinkSettings& settings,
                         WrittenFiles& written, const std::function<bool()>& stop) {
  return HandlePhoto(photo, settings, written, stop, nullptr);
}

PhotoPreview PreviewPhoto(const PhotoLocation& photo, const ShrinkSettings& settings,
                          const std::function<bool()>& stop) {
  PhotoPreview preview;
  WrittenFiles written;  // nothing is written
  preview.outcome = HandlePhoto(photo, settings, written, stop, &preview.output);
  return preview;
}

}  // namespace shrinkwell
