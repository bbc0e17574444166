#include "undo/undo_photo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <set>

#include "fs/atomic_write.h"
#include "fs/regular_file.h"
#include "image/stamp/output_stamp.h"
#include "photo/photo_file.h"

namespace shrinkwell {
namespace {

constexpr char kInfoSuffix[] = ".trashinfo";

UndoStep Step(UndoAction action, const std::string& path, std::string why = {}) {
  return UndoStep{action, path, std::move(why)};
}

std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool Exists(int dir, const std::string& name, struct stat& info) {
  return ::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// The run's output, unchanged since it was put in place, and carrying our stamp.
bool IsRunsOutput(const FilePlace& place, const struct stat& now, const FileIdentity& output) {
  return S_ISREG(now.st_mode) && output.Is(now) &&
         ReadOutputStamp(*place.folder, place.name).has_value();
}

bool ReadWhole(const DirHandle& dir, const std::string& name, ByteBuffer& bytes,
               struct stat& info, std::string& error) {
  PhotoFile file;
  file.fd = OpenRegularFile(dir, name.c_str(), false, file.info, &error);
  info = file.info;
  return file.fd.valid() && ReadPhotoBytes(file, bytes, error);
}

// Whether the file in the photo's place is a whole copy of the Trash entry's: a restore
// across volumes that was killed before it took the entry out of the Trash.
bool IsCopyOf(const FilePlace& place, const struct stat& now, const OpenTrash& trash,
              const TrashedOriginal& trashed) {
  if (!S_ISREG(now.st_mode) || !trashed.file.SameSizeAndTime(now)) return false;
  ByteBuffer in_place, in_trash;
  struct stat ignored {};
  std::string error;
  const DirHandle files(UniqueFd(::fcntl(trash.files.get(), F_DUPFD_CLOEXEC, 0)));
  return ReadWhole(*place.folder, place.name, in_place, ignored, error) &&
         ReadWhole(files, trashed.entry, in_trash, ignored, error) && in_place == in_trash;
}

// Right before a copy is renamed into the photo's place: what stands there is still the
// run's output (or, where there was none, still nothing).
class StillTheOutput final : public BeforeReplace {
 public:
  StillTheOutput(const FileIdentity& output, bool none) : output_(output), none_(none) {}
  bool Run(const DirHandle& dir, const std::string& target, const struct stat&,
           std::string& error) override {
    struct stat now {};
    const bool exists = Exists(dir.fd(), target, now);
    if (none_ ? !exists : exists && output_.Is(now)) return true;
    error = "the photo changed while its original was copied back";
    return false;
  }
  void Undo() noexcept override {}

 private:
  const FileIdentity& output_;
  bool none_;
};

// Across volumes: the entry's file copied whole into the photo's place, with its mode,
// owner and times. The entry stays in the Trash until FinishRestores.
bool CopyBack(const FilePlace& place, const OpenTrash& trash, const WriteRecord& record,
              bool place_empty, std::string& error) {
  ByteBuffer bytes;
  struct stat info {};
  const DirHandle files(UniqueFd(::fcntl(trash.files.get(), F_DUPFD_CLOEXEC, 0)));
  if (!ReadWhole(files, record.trashed->entry, bytes, info, error)) return false;
  if (!record.trashed->file.SameSizeAndTime(info)) {
    error = "its original changed in the Trash";
    return false;
  }
  WrittenFiles written;
  StillTheOutput check(record.output, place_empty);
  const WriteResult result = WriteFileAtomically(*place.folder, place.name, bytes, info, false,
                                                 written, &check, place_empty);
  error = result.error;
  return result.ok;
}

// Moves the entry's file back into the photo's place: over the run's output, or where
// nothing stands, never over a file that appeared meanwhile.
bool MoveBack(const FilePlace& place, const OpenTrash& trash, const WriteRecord& record,
              bool place_empty, bool& copied, std::string& error) {
  const char* entry = record.trashed->entry.c_str();
  const int files = trash.files.get(), folder = place.folder->fd();
  const char* name = place.name.c_str();
  int moved = place_empty ? ::renameat2(files, entry, folder, name, RENAME_NOREPLACE)
                          : ::renameat(files, entry, folder, name);
  if (moved != 0 && place_empty && (errno == EINVAL || errno == ENOSYS)) {
    // No RENAME_NOREPLACE here (NFS): a link, which fails on a name taken just the same.
    moved = ::linkat(files, entry, folder, name, 0);
    if (moved == 0) ::unlinkat(files, entry, 0);
  }
  if (moved == 0) return true;
  if (errno != EXDEV) {
    error = ErrnoText("put the original back");
    return false;
  }
  copied = true;
  return CopyBack(place, trash, record, place_empty, error);
}

void AddMadeFolders(const WriteRecord& record, std::vector<MadeFolder>& made_folders) {
  for (const std::string& path : record.made_folders) made_folders.push_back({record.root, path});
}

UndoStep RemoveOutput(const UndoEntry& entry, const WriteRecord& record, bool dry_run,
                      UndoPlaces& places, std::vector<MadeFolder>& made_folders) {
  std::string error;
  const FilePlace place = places.PlaceOf(record.root, entry.output_path, error);
  struct stat now {};
  if (!place.folder && errno != ENOENT) return Step(UndoAction::kLeft, entry.output_path, error);
  if (!place.folder || !Exists(place.folder->fd(), place.name, now)) {
    AddMadeFolders(record, made_folders);
    return Step(UndoAction::kAlready, entry.output_path, "already removed");
  }
  if (!IsRunsOutput(place, now, record.output)) {
    return Step(UndoAction::kLeft, entry.output_path, "replaced or changed since the run");
  }
  if (!dry_run) {
    if (::unlinkat(place.folder->fd(), place.name.c_str(), 0) != 0) {
      return Step(UndoAction::kFailed, entry.output_path, ErrnoText("remove"));
    }
    AddMadeFolders(record, made_folders);
  }
  return Step(UndoAction::kRemoved, entry.output_path);
}

// The entry is no longer in the Trash: restored already (its file is in the photo's
// place), with its .trashinfo still to remove when a kill came first; or taken out of the
// Trash otherwise.
UndoStep GoneFromTrash(const UndoEntry& entry, const FilePlace& place, bool place_exists,
                       const struct stat& now, const OpenTrash& trash,
                       const TrashedOriginal& trashed, bool dry_run,
                       std::vector<PendingRestore>& pending) {
  // Moved back, or (after a copy) the copy in place: the same size and times.
  if (!place_exists || !(trashed.file.Is(now) || trashed.file.SameSizeAndTime(now))) {
    return Step(UndoAction::kLeft, entry.photo_path,
                "its original is no longer in the Trash: restored or emptied since");
  }
  struct stat info {};
  if (!Exists(trash.info.get(), trashed.entry + kInfoSuffix, info)) {
    return Step(UndoAction::kAlready, entry.photo_path, "already restored");
  }
  if (!dry_run) pending.push_back({place.folder, &trash, trashed.entry, false});
  return Step(UndoAction::kRestored, entry.photo_path);
}

UndoStep RestoreOriginal(const UndoEntry& entry, const WriteRecord& record, bool dry_run,
                         UndoPlaces& places, std::vector<PendingRestore>& pending) {
  const TrashedOriginal& trashed = *record.trashed;
  std::string error;
  const FilePlace place = places.PlaceOf(record.root, entry.photo_path, error);
  if (!place.folder) return Step(UndoAction::kLeft, entry.photo_path, error);
  const OpenTrash* trash = places.TrashAt(trashed.trash, error);
  if (trash == nullptr) return Step(UndoAction::kLeft, entry.photo_path, error);

  struct stat now {}, in_trash{};
  const bool place_exists = Exists(place.folder->fd(), place.name, now);
  if (!Exists(trash->files.get(), trashed.entry, in_trash)) {
    return GoneFromTrash(entry, place, place_exists, now, *trash, trashed, dry_run, pending);
  }
  if (!S_ISREG(in_trash.st_mode) || !trashed.file.Is(in_trash)) {
    return Step(UndoAction::kLeft, entry.photo_path,
                "the Trash holds another file under its original's name now");
  }
  if (place_exists && !IsRunsOutput(place, now, record.output)) {
    if (IsCopyOf(place, now, *trash, trashed)) {
      if (!dry_run) pending.push_back({place.folder, trash, trashed.entry, true});
      return Step(UndoAction::kRestored, entry.photo_path);
    }
    return Step(UndoAction::kLeft, entry.photo_path, "changed since the run");
  }
  if (dry_run) return Step(UndoAction::kRestored, entry.photo_path);
  bool copied = false;
  if (!MoveBack(place, *trash, record, !place_exists, copied, error)) {
    return Step(UndoAction::kFailed, entry.photo_path, error);
  }
  pending.push_back({place.folder, trash, trashed.entry, copied});
  return Step(UndoAction::kRestored, entry.photo_path);
}

}  // namespace

UndoStep UndoPhoto(const UndoEntry& entry, bool dry_run, UndoPlaces& places,
                   std::vector<PendingRestore>& pending, std::vector<MadeFolder>& made_folders) {
  if (!entry.record) {
    return Step(UndoAction::kLeft, entry.photo_path,
                "the report does not say what the run wrote (it is older than undo)");
  }
  const WriteRecord& record = *entry.record;
  if (entry.output_path != entry.photo_path) {
    return RemoveOutput(entry, record, dry_run, places, made_folders);
  }
  if (!record.trashed) {
    return Step(UndoAction::kLeft, entry.photo_path,
                "overwritten without --trash: its original is gone");
  }
  return RestoreOriginal(entry, record, dry_run, places, pending);
}

bool FinishRestores(std::vector<PendingRestore>& pending, std::string& error) {
  // Each folder a move changed flushed once for the whole batch: the moves reach the disk
  // before any Trash entry's remainder is removed.
  std::set<std::pair<dev_t, ino_t>> flushed;
  const auto flush = [&](int fd) {
    struct stat folder {};
    return ::fstat(fd, &folder) != 0 || !flushed.emplace(folder.st_dev, folder.st_ino).second ||
           ::fsync(fd) == 0;
  };
  for (const PendingRestore& restore : pending) {
    if (!flush(restore.folder->fd()) || !flush(restore.trash->files.get())) {
      error = ErrnoText("flush the restored photos");
      pending.clear();
      return false;
    }
  }
  bool ok = true;
  for (const PendingRestore& restore : pending) {
    const std::string info = restore.entry + kInfoSuffix;
    if ((restore.remove_file && ::unlinkat(restore.trash->files.get(), restore.entry.c_str(), 0) != 0 &&
         errno != ENOENT) ||
        (::unlinkat(restore.trash->info.get(), info.c_str(), 0) != 0 && errno != ENOENT)) {
      if (ok) error = ErrnoText(("remove " + restore.entry + " from the Trash").c_str());
      ok = false;
    }
  }
  pending.clear();
  return ok;
}


void RemoveEmptyFolders(std::vector<MadeFolder> made_folders, UndoPlaces& places) {
  std::sort(made_folders.begin(), made_folders.end(), [](const auto& a, const auto& b) {
    return a.path.size() != b.path.size() ? a.path.size() > b.path.size() : a.path > b.path;
  });
  std::string last;
  for (const MadeFolder& folder : made_folders) {
    if (folder.path == last) continue;
    last = folder.path;
    std::string error;
    const FilePlace place = folder.path.starts_with(folder.root + "/")
                                ? places.PlaceOf(folder.root, folder.path, error)
                                : FilePlace{};
    if (place.folder) {
      ::unlinkat(place.folder->fd(), place.name.c_str(), AT_REMOVEDIR);
    } else if (!folder.path.starts_with(folder.root + "/")) {
      ::rmdir(folder.path.c_str());
    }
  }
}

}  // namespace shrinkwell
