#include "run_notes.h"

#include <algorithm>
#include <charconv>

#include "progress_line.h"
#include "text_format.h"

namespace shrinkwell::cli {
namespace {

constexpr char kPrefix[] = "shrinkwell-cli: ";

// The scale as short as it reads back to the same float: "1.5", not "1.500000".
std::string ShortScale(float scale) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, scale).ptr;
  return std::string(text, end);
}

std::string Counted(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Why a photo was passed by, for the passes that get a note, or "": the photos whose output
// cannot carry a part of them, and those no output within the size limit could be made of.
// The other passes are the run's own rules (the threshold, the marker, --skip-larger) at
// work, where these leave undone what was asked.
std::string PassNoteReason(const PhotoOutcome& outcome) {
  switch (outcome.pass_reason) {
    case PassReason::kCannotCarry:
      return outcome.detail.empty() ? "its output cannot carry a part of it" : outcome.detail;
    case PassReason::kOverSizeLimit:
      return outcome.detail.empty() ? "no output within the size limit" : outcome.detail;
    case PassReason::kNotReversible:
      return outcome.detail.empty() ? "it cannot be kept exactly in JPEG XL" : outcome.detail;
    case PassReason::kUnderTarget:
      return outcome.detail.empty() ? "no output reaches the target score" : outcome.detail;
    default:
      return {};
  }
}

// What a note says after the path, or "" for a photo that gets no note: a failed photo's
// reason, and for a photo passed by with a note, that it was passed by and why.
std::string NoteReason(const PhotoOutcome& outcome) {
  switch (outcome.status) {
    case PhotoStatus::kReadFailed:
      return outcome.detail.empty() ? "cannot be read" : outcome.detail;
    case PhotoStatus::kSaveFailed:
      return outcome.detail.empty() ? "cannot be saved" : outcome.detail;
    case PhotoStatus::kPassed:
      if (const std::string why = PassNoteReason(outcome); !why.empty()) return "passed by: " + why;
      return {};
    case PhotoStatus::kDone:
      return outcome.unasked;
  }
  return {};
}

}  // namespace

std::string PassedOverWords(PassedOver why) {
  switch (why) {
    case PassedOver::kLink:
      return "a symbolic link, not followed (--follow-links follows links)";
    case PassedOver::kLinkIntoTrash:
      return "a symbolic link into a Trash, never followed";
    case PassedOver::kTrash:
      return "a Trash folder: trashed files are never shrunk";
    case PassedOver::kOutputFolder:
      return "the output folder, which lies inside FOLDER, is not walked";
  }
  return {};
}

std::string FailureNotes::Note(const PhotoOutcome& outcome) {
  return Noted(outcome.path, NoteReason(outcome), false);
}

std::string FailureNotes::PassedOverNote(const std::string& path, PassedOver why) {
  return Noted(path, "passed over: " + PassedOverWords(why), true);
}

std::string FailureNotes::Noted(const std::string& path, const std::string& reason,
                                  bool entry) {
  if (reason.empty()) return {};
  auto seen = std::find_if(reasons_.begin(), reasons_.end(),
                           [&](const Reason& known) { return known.text == reason; });
  if (seen == reasons_.end()) seen = reasons_.insert(reasons_.end(), Reason{reason, 0, entry});
  if (++seen->count > kNotesPerReason) return {};
  return kPrefix + EscapeControls(path) + ": " + EscapeControls(reason);
}

std::vector<std::string> FailureNotes::HeldBack() const {
  std::vector<std::string> lines;
  for (const Reason& reason : reasons_) {
    if (reason.count <= kNotesPerReason) continue;
    const int more = reason.count - kNotesPerReason;
    lines.push_back(kPrefix + std::string("... and ") +
                    (reason.entry ? Counted(more, "more entry", "more entries")
                                  : Counted(more, "more photo", "more photos")) +
                    ": " + EscapeControls(reason.text));
  }
  return lines;
}

std::vector<std::string> FailureNotes::TakeHeldBack() {
  std::vector<std::string> lines = HeldBack();
  reasons_.clear();
  return lines;
}

std::string RefusalNote(const ShrinkSettings& settings) {
  if (settings.m_strFolder.empty())
    return kPrefix + std::string("FOLDER is empty: no folder chosen");
  const double scale = static_cast<double>(settings.m_fScale);  // widened, as the check does
  if (scale < kMinScale || scale > kMaxScale) {
    return kPrefix + std::string("--scale ") + ShortScale(settings.m_fScale) +
           " is refused: the scale is from 0.05 to 1.0";
  }
  return kPrefix + std::string("--threshold ") + std::to_string(settings.m_nSideThreshold) +
         " is refused: the threshold is at least " + std::to_string(kMinSideThreshold);
}

std::string MetadataDroppedNote(const ShrinkSettings& settings) {
  if (!settings.m_bOverwrite || settings.m_bKeepMetadata || settings.m_bLosslessJxl) return {};
  return kPrefix + std::string("the replaced photos keep no camera information (EXIF, XMP and "
                               "IPTC: the date taken, the camera, the place, the keywords) and no JPEG "
                               "comments; "
                               "--keep-metadata keeps it");
}

std::string NothingFoundHint(const ShrinkSettings& settings, bool has_subfolder) {
  const std::string& list = settings.m_strExtensions.empty() ? ".jpg" : settings.m_strExtensions;
  std::string hint =
      kPrefix + std::string("no photo found: no file in ") + EscapeControls(settings.m_strFolder) +
      (settings.m_bRecursive ? " or its subfolders" : "") + " ends in " + EscapeControls(list);
  if (settings.m_nShardCount > 1) {
    hint += " in shard " + std::to_string(settings.m_nShardIndex) + "/" +
            std::to_string(settings.m_nShardCount);
  }
  if (!settings.m_bRecursive && has_subfolder) hint += "; it has subfolders, which -r walks";
  return hint;
}

std::vector<std::string> EndSummary(const ShrinkSettings& settings, const RunCounts& counts,
                                    double seconds, bool stopped) {
  std::string line = kPrefix + std::string(stopped ? "stopped: " : "") +
                     std::to_string(counts.done) + " done, " +
                     std::to_string(counts.PassedPhotos()) + " passed, " +
                     std::to_string(counts.Errors()) + " failed";
  if (counts.unreadable_folders > 0) {
    line += ", " + Counted(counts.unreadable_folders, "folder", "folders") + " not opened";
  }
  std::vector<std::string> lines{line + " in " + FormatDuration(seconds)};
  const bool beside = !settings.m_bOverwrite && settings.m_strOutputFolder.empty();
  if (beside && counts.done > 0) {
    lines.push_back(kPrefix +
                    std::string("the photos are kept: the saved total is what "
                                "replacing them with the outputs beside them would save"));
  }
  // What the passed count holds of earlier runs' work, each with what undoes the pass.
  if (counts.up_to_date > 0) {
    lines.push_back(kPrefix + Counted(counts.up_to_date, "output", "outputs") +
                    " up to date: made from the photo as it is, by the same choices "
                    "(--reshrink makes them again)");
  }
  if (counts.shrunk_before > 0) {
    lines.push_back(kPrefix + Counted(counts.shrunk_before, "photo", "photos") +
                    " shrunk before by this program: --reshrink shrinks them again");
  }
  if (counts.earlier_outputs > 0) {
    lines.push_back(kPrefix + Counted(counts.earlier_outputs, "output", "outputs") +
                    " of earlier runs beside the photos passed by, not counted as photos");
  }
  return lines;
}

}  // namespace shrinkwell::cli
