#include "run/folder_walk.h"

#include <sys/stat.h>

#include <cerrno>

#include "fs/atomic_write.h"
#include "fs/folder_entries.h"

namespace shrinkwell {
namespace {

class FolderWalk {
 public:
  FolderWalk(WalkRules& rules, FolderVisitor& visitor) : rules_(rules), visitor_(visitor) {}

  void Folder(const std::string& path, const DirHandle* parent, const char* name) {
    if (parent != nullptr && !rules_.MayOpenFolder(*parent, name, path)) return;
    DirHandle opened = parent != nullptr ? parent->OpenChild(name) : DirHandle::Open(path);
    const int open_error = errno;
    struct stat identity {};
    if (opened.valid() && ::fstat(opened.fd(), &identity) == 0 && !rules_.EntersFolder(identity)) {
      return;
    }
    visitor_.FolderBegun(path);
    if (!opened.valid()) {
      visitor_.FolderUnreadable(path, open_error);
      return;
    }
    const auto dir = std::make_shared<const DirHandle>(std::move(opened));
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
    if (LeadsToFolder(*dir, entry)) {
      if (rules_.Recursive() && !visitor_.Stopped()) Folder(path, dir.get(), entry.d_name);
      return;
    }
    if (IsTempFileName(entry.d_name)) {
      visitor_.TempFile(*dir, entry.d_name);
      return;
    }
    if (rules_.IsPhoto(path, entry.d_name)) visitor_.Photo(dir, entry.d_name, path);
  }

  WalkRules& rules_;
  FolderVisitor& visitor_;
};

}  // namespace

void WalkFolderTree(const std::string& root, WalkRules& rules, FolderVisitor& visitor) {
  FolderWalk(rules, visitor).Folder(root, nullptr, nullptr);
}

}  // namespace shrinkwell
