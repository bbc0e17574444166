// What the tool says on standard error about a run, beside the log on standard output: a
// note for every photo that failed, with its reason, and for every photo passed by because
// its output cannot carry a part of it or no output fits the size limit, with why; why the
// settings were refused; a hint
// when no photo was found; and the summary at the end. Each text is one line that begins
// with "shrinkwell-cli: ", paths with their control bytes escaped.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "photo_outcome.h"
#include "run_report.h"
#include "run_counts.h"
#include "shrink_settings.h"

namespace shrinkwell::cli {

// Notes for one reason beyond this many are held back and summed up at the end, so that a
// folder of ten thousand files that are no photos does not bury the other reasons.
inline constexpr int kNotesPerReason = 10;

class FailureNotes {
 public:
  // "shrinkwell-cli: PATH: REASON" for a photo that failed, "shrinkwell-cli: PATH: passed
  // by: DETAIL" for a photo passed by with PassReason::kCannotCarry or kOverSizeLimit,
  // "shrinkwell-cli: PATH: UNASKED" for a written photo whose output left out data no
  // option asked to drop (PhotoOutcome::unasked), or "" for any other photo and for one whose reason (the text after the path) had
  // kNotesPerReason notes already.
  std::string Note(const PhotoOutcome& outcome);
  // "shrinkwell-cli: PATH: passed over: WHY" for an entry the walk passed over, or "" when
  // its reason had kNotesPerReason notes already.
  std::string PassedOverNote(const std::string& path, PassedOver why);

  // For each reason with notes held back, in the order the reasons first came:
  // "shrinkwell-cli: ... and K more photos: REASON".
  std::vector<std::string> HeldBack() const;

  // HeldBack(), and the counts begin anew: a watch sums up whenever it comes to rest, so
  // that what was held back reaches the log long before the watch ends.
  std::vector<std::string> TakeHeldBack();

 private:
  struct Reason {
    std::string text;
    int count = 0;     // photos or entries with it
    bool entry = false;  // of entries the walk passed over, not of photos
  };
  std::string Noted(const std::string& path, const std::string& reason, bool entry);

  std::vector<Reason> reasons_;
};

// Why the walk passed over an entry, as its note says it.
std::string PassedOverWords(PassedOver why);

// Why CheckShrinkSettings refused `settings`: the folder, the scale or the threshold, in the
// order it checks them.
std::string RefusalNote(const ShrinkSettings& settings);

// For a run over the photos that does not keep their metadata: that the replaced photos lose
// it, and the option that keeps it; "" for any other run.
std::string MetadataDroppedNote(const ShrinkSettings& settings);

// For a run that handled no photo: what was looked for and where, and -r when FOLDER has
// subfolders that were not walked.
std::string NothingFoundHint(const ShrinkSettings& settings, bool has_subfolder);

// The counts of photos (outputs of earlier runs met by the walk left out) and the time; for
// a run that wrote beside the photos, also that the saved total is what replacing the photos
// would save; then a line each for the outputs up to date, the photos shrunk before and the
// earlier outputs passed by, when there were any, with what makes them again.
std::vector<std::string> EndSummary(const ShrinkSettings& settings, const RunCounts& counts,
                                    double seconds, bool stopped);

}  // namespace shrinkwell::cli
