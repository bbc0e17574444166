// What became of one photo: a value the batch turns into a log line and a tally change.
#pragma once

#include <optional>
#include <string>

#include "undo/write_record.h"

namespace shrinkwell {

enum class PhotoStatus {
  kReadFailed,  // "[ERROR] <path> Can not Read!"
  kPassed,      // "[PASS] <path>, w, h": passed by, for the reason in pass_reason
  kSaveFailed,  // "[ERROR] <path> Can not Save!"
  kDone,        // "[DONE] <path>, w, h => nw, nh, 节省: s KB"
};

// Why a photo was passed by.
enum class PassReason {
  kNone,
  kUnderThreshold,  // larger side under the threshold
  kOurOutput,       // the file carries the marker of a file this program wrote
  kUpToDate,        // its output exists and records this photo's state and this scale
  kNotSmaller,      // with skip-larger: the result was not smaller than the photo
  kCannotCarry,     // it holds a part its output cannot carry (why in `detail`), and the
                    // user did not ask to drop it: the photo stays as it was
  kOverSizeLimit,   // with a size limit: no output within it at this scale (the smallest
                    // result in `detail`), and the scale was not allowed to step down
  kUnderTarget,     // with a target score: even quality 100 falls short of it (the score
                    // reached in `detail`)
  kHeldElsewhere,   // another process (a second run or watch over the folder) is shrinking
                    // it right now; its sides are not known (0)
  kCopied,          // not reduced (as kUnderThreshold), and put into the output folder as it
                    // is, at output_path (photo/photo_copy.h)
  kNotReversible,   // with --lossless-jxl: JPEG XL cannot keep its exact bytes, or the file
                    // did not rebuild them (why in `detail`); with --restore-jpeg: the file
                    // holds no JPEG that this program kept. Left as it was either way.
};

// With PassReason::kCannotCarry: what the output could not carry, so that a front can say
// it in its own words and name the option that drops it.
enum class UncarriedPart {
  kOther,          // no option drops it
  kMotionVideo,    // --drop-motion
  kGainMap,        // --drop-hdr
  kUnknownTrailing,  // data after the picture of no known structure: --drop-trailing
  kStereoPair,     // a stereo pair's second picture, which only a JPEG output holds
};

inline constexpr double kSizeUnknown = -1.0;
inline constexpr double kNoScore = -1000.0;

struct PhotoOutcome {
  PhotoStatus status = PhotoStatus::kReadFailed;
  std::string path;  // the photo's path as the walk delivered it
  int width = 0;     // upright sides of the photo
  int height = 0;
  int new_width = 0;  // sides of the written image
  int new_height = 0;
  double old_kb = kSizeUnknown;  // bytes / 1024.0, or kSizeUnknown
  double new_kb = kSizeUnknown;
  std::string detail;  // why a read or save failed, or why a photo was passed by with
                       // kCannotCarry or kOverSizeLimit; never part of the log line
  std::string note;    // what a written photo's output holds other than asked; not logged
  // The part of `note` that tells of data the photo held and no option asked to drop (stray
  // bytes after its picture, a photo manager's crop settings): a front shows it as it
  // happens, not only in the report.
  std::string unasked;
  PassReason pass_reason = PassReason::kNone;
  UncarriedPart uncarried = UncarriedPart::kOther;  // with kCannotCarry
  std::string output_path;    // where the result was (or, in a dry run, would be) written
  double milliseconds = 0.0;  // time spent on the photo
  // With a size limit: the encoder quality the output took, and, when the sides had to step
  // down to fit, the scale they came to against the photo (else 0).
  int quality = 0;
  double stepped_scale = 0.0;
  // With a target score: the written file's SSIMULACRA2 score against the reduced image (a
  // size limit may hold it under the target), and the files made to find it; else
  // kNoScore and 0.
  double score = kNoScore;
  int encodes = 0;
  // The run was stopped while the photo was encoded and its encode was abandoned: nothing
  // was written, and the run treats it as a photo it never began (no line, not counted).
  bool abandoned = false;
  // What was written, for an undo of the run: only for a photo whose output was put in place.
  std::optional<WriteRecord> written;

  // Old minus new when both sizes are known (negative when the file grew), else 0.
  double SavingKB() const;
  // What the tally grows by: the saving of a written photo when it is not negative.
  double TallyKB() const;
};

// `outcome` ended with `status`, for the reason or failure in `detail`.
PhotoOutcome Finished(PhotoOutcome outcome, PhotoStatus status, std::string detail = {});

// What a photo passed by as earlier work was, for the counts at a run's end: a photo whose
// output is up to date, a photo this program shrunk before (over itself), or an output of an
// earlier run that the walk met beside its photo ("<photo>.small.<ext>"), which is no photo.
enum class EarlierWork { kNone, kUpToDate, kShrunkBefore, kEarlierOutput };
EarlierWork EarlierWorkOf(const PhotoOutcome& outcome);

// The run-log line for the outcome; the path is placed with its control bytes escaped
// (EscapeControls), so that the line stays one line.
std::string FormatOutcomeLine(const PhotoOutcome& outcome);

}  // namespace shrinkwell
