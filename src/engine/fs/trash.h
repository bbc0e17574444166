// Keeps an overwritten photo's original in the freedesktop Trash, restorable from any file
// manager. The original is put there whole, and on disk, before the shrunk file is renamed
// over it: a process killed at any moment leaves the original under its name, or in the
// Trash with its .trashinfo. Library helpers that move a file to the Trash move it away
// first, which leaves a moment with nothing under the photo's name; hence this step.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>

#include "fs/atomic_write.h"
#include "fs/dir_handle.h"

namespace shrinkwell {

enum class TrashCopy {
  kWhenNeeded,  // a hard link where the trash is on the photo's volume, a copy otherwise
  kAlways,      // a copy even where a link would do
};

// Where photos are trashed.
struct TrashPlaces {
  std::string home_trash;  // the home trash folder, HomeTrashFolder()
  // The top directory of the volume holding a folder (an absolute path without symbolic
  // links); "" when that volume's trash is not to be looked for.
  std::function<std::string(const std::string& folder)> volume_top;
  TrashCopy copy = TrashCopy::kWhenNeeded;
};

// The user's own: the home trash by the environment, volume tops found by device.
TrashPlaces UserTrashPlaces();

// The step that puts the photo into the Trash before it is replaced. A photo on the volume of
// the home trash goes there; a photo on another volume goes to that volume's trash, or to the
// home trash when the volume has none that can be used. The .trashinfo is claimed first
// (O_EXCL), then the original is hard-linked into files/ or, across volumes, copied there
// whole; both entries and their folders are flushed to disk before Run answers. Any failure
// takes back what the step made and leaves the photo as it was. One step serves one replace.
class TrashStep final : public BeforeReplace {
 public:
  explicit TrashStep(TrashPlaces places) : places_(std::move(places)) {}
  ~TrashStep() override = default;
  TrashStep(const TrashStep&) = delete;
  TrashStep& operator=(const TrashStep&) = delete;

  bool Run(const DirHandle& dir, const std::string& target, const struct stat& like,
           std::string& error) override;
  void Undo() noexcept override;

  // Once Run has succeeded: the trash directory used, the name it made in files/, and that
  // entry's file as it was put there (what an undo of the run checks before restoring it).
  const std::string& trash_path() const { return trash_path_; }
  const std::string& entry() const { return entry_; }
  const struct stat& entry_info() const { return entry_info_; }

 private:
  TrashPlaces places_;
  UniqueFd files_, info_;  // the folders of the trash used, once Run has succeeded
  std::string entry_;      // the name in files/ it made
  std::string trash_path_;
  struct stat entry_info_ {};
};

}  // namespace shrinkwell
