#include "run/folder_walk.h"

#include <sys/stat.h>

#include <cerrno>

#include "fs/atomic_write.h"
#include "fs/folder_entries.h"
#include "fs/trash_dirs.h"

namespace shrinkwell {
namespace {

class FolderWalk {
 public:
  FolderWalk(WalkRules& rules, FolderVisitor& visitor) : rules_(rules), visitor_(visitor) {}

  // The folder at `path`: the root when `parent` is null, else `name` inside `parent`,
  // reached through a symbolic link when `through_link`.
  void Folder(const std::string& path, const DirHandle* parent, const char* name,
              bool through_link) {
    if (parent != nullptr) {
      if (const auto why = rules_.PassesOver(*parent, name, path)) {
        visitor_.PassedOverEntry(path, *why);
        return;
      }
    }
    DirHandle opened = parent == nullptr ? DirHandle::Open(path)
                       : through_link    ? parent->OpenLinkedChild(name)
                                         : parent->OpenChild(name);
    const int open_error = errno;
    if (!opened.valid() && open_error == ELOOP && parent != nullptr && !through_link) {
      visitor_.PassedOverEntry(path, PassedOver::kLink);  // made a link since it was listed
      return;
    }
    if (opened.valid() && through_link && LiesInTrash(opened.fd())) {
      visitor_.PassedOverEntry(path, PassedOver::kLinkIntoTrash);
      return;
    }
    struct stat identity {};
    if (opened.valid() && ::fstat(opened.fd(), &identity) == 0) {
      switch (rules_.EntersFolder(identity)) {
        case FolderEntry::kEnter:
          break;
        case FolderEntry::kEnteredBefore:
          return;
        case FolderEntry::kOutputFolder:
          visitor_.PassedOverEntry(path, PassedOver::kOutputFolder);
          return;
      }
    }
    visitor_.FolderBegun(path);
    if (!opened.valid()) {
      visitor_.FolderUnreadable(path, open_error);
      return;
    }
    const auto dir = std::make_shared<const DirHandle>(std::move(opened));
    visitor_.FolderOpened(*dir, path);
    const DirStream entries = OpenEntries(*dir);
    if (!entries) {
      visitor_.FolderUnreadable(path, errno);
      return;
    }
    Entries(path, dir, entries.get());
    visitor_.FolderEnded(path);
  }

 private:
  void Entries(const std::string& path, const std::shared_ptr<const DirHandle>& dir, DIR* entries) {
    while (!visitor_.Stopped()) {
      errno = 0;
      const dirent* entry = ::readdir(entries);
      if (entry == nullptr) {
        if (errno != 0) visitor_.FolderUnreadable(path, errno);
        return;
      }
      if (IsDotOrDotDot(entry->d_name)) continue;
      std::string child;
      try {
        child = JoinPath(path, entry->d_name);
        Entry(child, dir, *entry);
      } catch (...) {
        visitor_.EntryFailed(child.empty() ? path : child);
      }
    }
  }

  void Entry(const std::string& path, const std::shared_ptr<const DirHandle>& dir,
             const dirent& entry) {
    const char* name = entry.d_name;
    switch (EntryType(*dir, entry)) {
      case DT_LNK:
        Link(path, dir, name);
        return;
      case DT_DIR:
        if (rules_.Recursive() && !visitor_.Stopped()) Folder(path, dir.get(), name, false);
        return;
      default:
        break;
    }
    if (IsTempFileName(name)) {
      visitor_.TempFile(*dir, name);
      return;
    }
    if (rules_.IsPhoto(path, name)) visitor_.Photo(PhotoLocation{dir, name, path});
  }

  // A link matters when it leads to a folder in a walk of subfolders, or is named like a
  // photo of the run; where it leads is looked at (never opened) to tell which.
  void Link(const std::string& path, const std::shared_ptr<const DirHandle>& dir,
            const char* name) {
    struct stat target {};
    const bool to_folder = ::fstatat(dir->fd(), name, &target, 0) == 0 && S_ISDIR(target.st_mode);
    if (to_folder ? !rules_.Recursive() : !rules_.IsPhoto(path, name)) return;
    if (!rules_.FollowsLinks()) {
      visitor_.PassedOverEntry(path, PassedOver::kLink);
      return;
    }
    if (to_folder) {
      if (!visitor_.Stopped()) Folder(path, dir.get(), name, true);
      return;
    }
    visitor_.Photo(PhotoLocation{dir, name, path, true});
  }

  WalkRules& rules_;
  FolderVisitor& visitor_;
};

}  // namespace

void WalkFolderTree(const std::string& root, WalkRules& rules, FolderVisitor& visitor) {
  FolderWalk(rules, visitor).Folder(root, nullptr, nullptr, false);
}

void WalkFolderTree(const DirHandle& parent, const char* name, const std::string& path,
                    WalkRules& rules, FolderVisitor& visitor) {
  FolderWalk(rules, visitor).Folder(path, &parent, name, false);
}

}  // namespace shrinkwell
