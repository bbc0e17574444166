// The engine's only way to speak to a front (the window or the command-line tool).
//
// A run adds rows to its log (log_row.h), shows the total saved after every written photo and asks
// whether it should stop. The engine serialises its calls: a front never sees two calls
// at once, though they may come from different threads.
#pragma once

#include <string>

#include "log_row.h"
#include "photo_outcome.h"

namespace shrinkwell {

// Why the walk passed over an entry of the folder without entering it or handing it on.
enum class PassedOver {
  kLink,           // a symbolic link (to a folder, or named like a photo), not followed
  kLinkIntoTrash,  // a symbolic link into a Trash, which is never followed
  kTrash,          // a Trash folder inside the folder: trashed files are never photos
  kOutputFolder,   // the output folder, which lies inside the folder
};

class RunReport {
 public:
  virtual ~RunReport() = default;

  // One row of the run log, in the order the run adds it; FormatLogLine gives its line.
  virtual void AddRow(const LogRow& row) = 0;

  // The saved total after a photo was written, in kilobytes; the box text is
  // FormatSavedText(savedKB).
  virtual void ShowSaved(double savedKB) = 0;

  // Read before every directory entry and before descending into a folder, and now and
  // then during a photo's encode, from the thread that encodes.
  virtual bool StopRequested() const = 0;

  // A moment at which a window would repaint (a folder entered or left, a photo written).
  virtual void Repaint() {}

  // Every photo handed to the photo step, after its row was added; not one whose encode
  // was abandoned at a stop (PhotoOutcome::abandoned), which gets no line.
  virtual void PhotoEnded(const PhotoOutcome& /*outcome*/) {}

  // A folder the walk met but could not open or list whole (`reason`, as strerror gives
  // it): its photos, or some of them, were not handled. Comes after the folder's row.
  virtual void FolderFailed(const std::string& /*path*/, const std::string& /*reason*/) {}

  // An entry at `path` that the walk passed over, for `why`; each once per walk.
  virtual void EntryPassedOver(const std::string& /*path*/, PassedOver /*why*/) {}

  // The count-ahead walk of names: `found` photos the run will hand to the photo step so
  // far; `complete` once the count has ended. Comes while the run goes on.
  virtual void PhotosFound(long /*found*/, bool /*complete*/) {}

  // A watch (watch/folder_watch.h) over `folders` folders is set and waits for photos to
  // arrive: after its first run, and after every rescan.
  virtual void Watching(long /*folders*/) {}
  // The photos that arrived have all ended; the watch waits for more.
  virtual void WatchIdle() {}
  // The watch lost track of changes (`why`): a whole run over the folder follows.
  virtual void WatchRescan(const std::string& /*why*/) {}
};

}  // namespace shrinkwell
