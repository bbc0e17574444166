#include "undo/undo_places.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "fs/beneath.h"

namespace shrinkwell {
namespace {

// Enough for any tree: an undo goes folder by folder, in the order the run wrote.
constexpr std::size_t kKeptFolders = 256;

std::string Reason(const char* what) {
  if (errno == ELOOP || errno == EXDEV) return std::string(what) + " is reached through a link";
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

FilePlace UndoPlaces::PlaceOf(const std::string& root, const std::string& path,
                              std::string& error) {
  const std::string prefix = root == "/" ? root : root + "/";
  const std::size_t slash = path.find_last_of('/');
  if (root.empty() || !path.starts_with(prefix) || slash == std::string::npos ||
      slash + 1 >= path.size()) {
    error = "it does not lie under " + root;
    return {};
  }
  FilePlace place{nullptr, path.substr(slash + 1)};
  const std::string folder_path = path.substr(0, slash);
  if (auto found = folders_.find(folder_path); found != folders_.end()) {
    place.folder = found->second;
    return place;
  }
  auto& opened_root = roots_[root];
  if (!opened_root) {
    DirHandle handle = DirHandle::Open(root);
    if (!handle.valid()) {
      error = Reason(root.c_str());
      roots_.erase(root);
      return {};
    }
    opened_root = std::make_shared<const DirHandle>(std::move(handle));
  }
  const std::string relative =
      slash + 1 > prefix.size() ? path.substr(prefix.size(), slash - prefix.size()) : "";
  DirHandle folder = OpenFolderBeneath(*opened_root, relative, LinksBeneath::kRefused);
  if (!folder.valid()) {
    error = Reason("its folder");
    return {};
  }
  if (folders_.size() >= kKeptFolders) folders_.clear();
  place.folder = std::make_shared<const DirHandle>(std::move(folder));
  folders_[folder_path] = place.folder;
  return place;
}

const OpenTrash* UndoPlaces::TrashAt(const std::string& path, std::string& error) {
  if (auto found = trashes_.find(path); found != trashes_.end()) return found->second.get();
  const DirHandle trash = DirHandle::Open(path);
  auto open = std::make_unique<OpenTrash>();
  if (trash.valid()) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    open->files = UniqueFd(::openat(trash.fd(), "files", kFlags));
    if (open->files.valid()) open->info = UniqueFd(::openat(trash.fd(), "info", kFlags));
  }
  if (!open->info.valid()) {
    error = "the Trash " + path + " cannot be opened: " + std::strerror(errno);
    return nullptr;
  }
  return (trashes_[path] = std::move(open)).get();
}

}  // namespace shrinkwell
