// What a walk of the run's folder enters and which of the files it meets are photos of the
// run. The run's walk and its count of names ahead of it both follow these rules, so that
// the count foretells what the run will hand to the photo step.
//
// One WalkRules belongs to one walk (it remembers the folders that walk has entered); it is
// not shared between threads.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "fs/dir_handle.h"
#include "run_report.h"
#include "shrink_settings.h"

namespace shrinkwell {

// What EntersFolder found an open folder to be.
enum class FolderEntry {
  kEnter,          // a folder of the walk, now entered
  kEnteredBefore,  // entered before by this walk: a link back up the tree, a second way in
  kOutputFolder,   // the output folder under another name
};

class WalkRules {
 public:
  // `root` is the folder walked, spelt as the walk spells the paths under it.
  WalkRules(const ShrinkSettings& settings, std::string root);

  bool Recursive() const { return recursive_; }
  bool FollowsLinks() const { return follow_links_; }

  // Why the folder `name` inside `parent`, at `path`, is not to be opened, or nothing when
  // it is: the output folder, and any trash (trashed files are never shrunk, nor trashed
  // again, whether or not this run uses the Trash).
  std::optional<PassedOver> PassesOver(const DirHandle& parent, const char* name,
                                       const std::string& path) const;

  // Whether the open folder with `identity` is to be walked. Remembers it as entered when
  // the answer is kEnter.
  FolderEntry EntersFolder(const struct stat& identity);

  // Whether the file `name` at `path` is a photo of this run: none of the run's temporary
  // files, its extension in the list, and its path in the run's shard.
  bool IsPhoto(const std::string& path, const char* name) const;

  // `path` (a path under the root) relative to the root: the text the shard is decided by.
  std::string_view RelativePath(const std::string& path) const;

 private:
  bool IsOutputFolder(const struct stat& identity);

  std::string root_;
  std::string extensions_;
  bool recursive_;
  bool follow_links_;
  int shard_index_;
  int shard_count_;
  // The output folder when it lies inside the root: its absolute path, its path relative to
  // the root, and its identity once it exists (it may be made while the run goes on).
  std::string output_folder_;
  std::string output_relative_;
  std::optional<std::pair<dev_t, ino_t>> output_identity_;
  std::set<std::pair<dev_t, ino_t>> entered_;
};

}  // namespace shrinkwell
