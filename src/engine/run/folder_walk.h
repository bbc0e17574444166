// The walk of the run's folder: depth first, under one WalkRules, telling a visitor what it
// meets. The run's walk and the count ahead of it are this one walk with different
// visitors, so that the count foretells what the run hands to the photo step.
//
// A folder is opened relative to its parent (so depth is no limit) and held open while its
// photos are handled. The visitor's Stopped() is read before every entry and before
// descending; once it answers true nothing further is visited at any level.
//
// Symbolic links: the folder's contents are another party's input, so a link is not
// followed unless the settings ask for it (m_bFollowLinks). A link to a folder (in a walk
// of subfolders) or named like a photo is passed over, and the visitor told; other links are
// no concern of the run. Followed, a link may lead anywhere but into a Trash, and a folder
// is still entered only once (a link back up the tree ends there).
#pragma once

#include <memory>
#include <string>

#include "fs/dir_handle.h"
#include "photo/photo_location.h"
#include "run/walk_rules.h"
#include "run_report.h"

namespace shrinkwell {

class FolderVisitor {
 public:
  virtual ~FolderVisitor() = default;

  virtual bool Stopped() = 0;

  // A folder the walk enters, before any of its entries; also one it cannot open, which is
  // then followed by FolderUnreadable.
  virtual void FolderBegun(const std::string& /*path*/) {}
  // The folder at `path` is open as `dir`, right after FolderBegun.
  virtual void FolderOpened(const DirHandle& /*dir*/, const std::string& /*path*/) {}
  // A folder whose entries cannot be listed, or could be listed only in part; `error` is
  // the errno of the failure.
  virtual void FolderUnreadable(const std::string& /*path*/, int /*error*/) {}
  // After the last entry of a folder whose entries were listed.
  virtual void FolderEnded(const std::string& /*path*/) {}

  // An entry passed over (see PassedOver): neither entered nor handed on.
  virtual void PassedOverEntry(const std::string& /*path*/, PassedOver /*why*/) {}

  // A temporary file of this program's, which no walk ever hands on as a photo.
  virtual void TempFile(const DirHandle& /*dir*/, const char* /*name*/) {}
  // A photo of the run.
  virtual void Photo(const PhotoLocation& photo) = 0;

  // The handling of the entry at `path` threw (only running out of memory does); the walk
  // goes on with the next entry.
  virtual void EntryFailed(const std::string& /*path*/) {}
};

// Walks `root` (spelt as `rules` was given it), telling `visitor` what it meets.
void WalkFolderTree(const std::string& root, WalkRules& rules, FolderVisitor& visitor);

// Walks the folder `name` inside the open `parent`, at `path` (a folder that appeared
// during a watch), as the walk above would have walked it from its parent.
void WalkFolderTree(const DirHandle& parent, const char* name, const std::string& path,
                    WalkRules& rules, FolderVisitor& visitor);

}  // namespace shrinkwell
