#include "fs/trash.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <vector>

#include "fs/trash_dirs.h"
#include "fs/trash_orphans.h"

namespace shrinkwell {
namespace {

constexpr char kInfoSuffix[] = ".trashinfo";
constexpr std::size_t kMaxNameBytes = 255;  // NAME_MAX of the file systems a trash lives on
constexpr int kCountedNames = 16;           // name, name.2 ... name.16, then random tags
constexpr int kNameAttempts = 64;

std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// The folder's path as the kernel knows it now: absolute, without symbolic links.
std::string CanonicalFolder(const DirHandle& dir) {
  const std::string link = "/proc/self/fd/" + std::to_string(dir.fd());
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

// Path= holds the file system's bytes, escaped as in URLs; '/' stays as it is.
std::string PercentEncode(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       (c != 0 && std::strchr("-._~/", c) != nullptr);
    if (plain) {
      encoded += static_cast<char>(c);
    } else {
      encoded += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return encoded;
}

// DeletionDate is the user's local time, YYYY-MM-DDThh:mm:ss.
std::string TrashInfoText(const std::string& original) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + PercentEncode(original) + "\nDeletionDate=" + date + "\n";
}

// The photo's own name first, then a tag before its extension (IMG_1.2.jpg). The stem is cut,
// at a whole UTF-8 character, where the name and ".trashinfo" would not fit a file name.
std::string CandidateName(const std::string& name, int attempt) {
  thread_local std::mt19937 random{std::random_device{}()};
  std::string tag;
  if (attempt > 0 && attempt < kCountedNames) tag = "." + std::to_string(attempt + 1);
  if (attempt >= kCountedNames) tag = "." + std::to_string(random() % 100000000u);
  std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0 || name.size() - dot > 16) dot = name.size();
  const std::size_t fixed = tag.size() + (name.size() - dot) + sizeof kInfoSuffix - 1;
  std::size_t cut = std::min(dot, kMaxNameBytes - fixed);
  while (cut > 0 && cut < dot && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut) + tag + name.substr(dot);
}

// Path= for the home trash is absolute; for a volume trash it is relative to the volume's top.
std::string OriginalPath(const TrashDir& trash, const std::string& folder,
                         const std::string& name) {
  const std::string absolute = (folder == "/" ? "" : folder) + "/" + name;
  const std::string& top = trash.top;
  if (top.empty() || top == "/") return top.empty() ? absolute : absolute.substr(1);
  if (absolute.compare(0, top.size(), top) != 0 || absolute[top.size()] != '/') return absolute;
  return absolute.substr(top.size() + 1);
}

std::optional<TrashDir> ChooseTrash(const TrashPlaces& places, const std::string& folder,
                                    dev_t device, std::string& error) {
  const std::optional<dev_t> home_device = DeviceOf(places.home_trash);
  if ((!home_device || *home_device != device) && places.volume_top) {
    const std::string top = places.volume_top(folder);
    if (!top.empty()) {
      if (auto trash = OpenVolumeTrash(top, ::geteuid())) return trash;
    }
  }
  return OpenHomeTrash(places.home_trash, error);
}

bool SameState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

enum class Put { kPlaced, kNameTaken, kFailed };

// Claims `entry` in info/ with O_EXCL, as the Trash layout asks before files/ is touched, and
// writes the .trashinfo to disk. `held` keeps it locked until its file is in place (see
// trash_orphans.h): the lock is taken before the first byte, and the line that marks the
// entry as ours is written only under it. A clean-up that took the lock of the empty file
// first leaves it to us; the name is then given back and another tried.
Put ClaimInfo(int info, const std::string& entry, const std::string& text, UniqueFd& held,
              std::string& error) {
  const std::string name = entry + kInfoSuffix;
  UniqueFd fd(::openat(info, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd.valid()) {
    if (errno == EEXIST) return Put::kNameTaken;
    error = ErrnoText("create trash info");
    return Put::kFailed;
  }
  const bool locked = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
  if (!locked && errno == EWOULDBLOCK) {
    ::unlinkat(info, name.c_str(), 0);
    return Put::kNameTaken;
  }
  const std::string whole = locked ? text + kOwnInfoLine : text;
  if (::write(fd.get(), whole.data(), whole.size()) != static_cast<ssize_t>(whole.size()) ||
      ::fsync(fd.get()) != 0) {
    error = ErrnoText("write trash info");
    ::unlinkat(info, name.c_str(), 0);
    return Put::kFailed;
  }
  held = std::move(fd);
  return Put::kPlaced;
}

// Brings the original's bytes into files/: a hard link where the trash is on its volume,
// otherwise a copy. A copy is made whole and flushed in an unnamed file (O_TMPFILE) and only
// then given its name, so that a killed run never leaves half a photo in the Trash; file
// systems without unnamed files (FAT, NFS) get the copy under its name directly.
class OriginalTransfer {
 public:
  OriginalTransfer(const DirHandle& dir, const std::string& name, const struct stat& like,
                   bool copy)
      : dir_(dir), name_(name), like_(like), copy_(copy) {}

  Put PutAs(int files, const std::string& entry, std::string& error) {
    if (!copy_) {
      if (::linkat(dir_.fd(), name_.c_str(), files, entry.c_str(), 0) == 0) {
        return CheckLinked(files, entry, error);
      }
      if (errno == EEXIST) return Put::kNameTaken;
      // Another mount (EXDEV), no hard links on this file system (EPERM), too many links.
      if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP) {
        error = ErrnoText("link into the Trash");
        return Put::kFailed;
      }
      copy_ = true;
    }
    return CopyAs(files, entry, error);
  }

 private:
  Put CheckLinked(int files, const std::string& entry, std::string& error) {
    struct stat linked {};
    if (::fstatat(files, entry.c_str(), &linked, AT_SYMLINK_NOFOLLOW) == 0 &&
        linked.st_dev == like_.st_dev && linked.st_ino == like_.st_ino) {
      return Put::kPlaced;
    }
    ::unlinkat(files, entry.c_str(), 0);
    error = "the photo changed while it was being shrunk";
    return Put::kFailed;
  }

  Put CopyAs(int files, const std::string& entry, std::string& error) {
    if (!unnamed_.valid() && !named_) {
      UniqueFd unnamed(::openat(files, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
      named_ = !unnamed.valid();
      if (unnamed.valid() && !FillCopy(unnamed.get(), error)) return Put::kFailed;
      unnamed_ = std::move(unnamed);
    }
    if (unnamed_.valid()) {
      const std::string source = "/proc/self/fd/" + std::to_string(unnamed_.get());
      if (::linkat(AT_FDCWD, source.c_str(), files, entry.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return Put::kPlaced;
      }
    } else {
      UniqueFd out(::openat(files, entry.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
      if (out.valid()) {
        if (FillCopy(out.get(), error)) return Put::kPlaced;
        ::unlinkat(files, entry.c_str(), 0);
        return Put::kFailed;
      }
    }
    if (errno == EEXIST) return Put::kNameTaken;
    error = ErrnoText("copy into the Trash");
    return Put::kFailed;
  }

  // The photo as it was read, whole, with its mode, owner (where allowed) and times.
  bool FillCopy(int out, std::string& error) {
    const UniqueFd in(
        ::openat(dir_.fd(), name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat before {
    }, after{};
    if (!in.valid() || ::fstat(in.get(), &before) != 0 || !SameState(before, like_)) {
      error = "the photo changed while it was being shrunk";
      return false;
    }
    off_t offset = 0;
    while (offset < like_.st_size) {
      const ssize_t n = ::sendfile(out, in.get(), &offset, like_.st_size - offset);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
    }
    if (offset != like_.st_size || ::fstat(in.get(), &after) != 0 || !SameState(after, like_)) {
      error = offset == like_.st_size ? "the photo changed while it was copied into the Trash"
                                      : ErrnoText("copy into the Trash");
      return false;
    }
    CarryOverAttributes(out, like_);
    if (::fsync(out) != 0) {
      error = ErrnoText("flush the copy in the Trash");
      return false;
    }
    return true;
  }

  const DirHandle& dir_;
  const std::string& name_;
  const struct stat& like_;
  bool copy_;
  bool named_ = false;  // the file system has no unnamed files
  UniqueFd unnamed_;    // the whole copy, waiting for its name
};

// Claims a free name and brings the original there; answers the name, or "" with `error`.
std::string PlaceInTrash(const TrashDir& trash, OriginalTransfer& transfer, const std::string& name,
                         const std::string& info_text, std::string& error) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string entry = CandidateName(name, attempt);
    UniqueFd held;  // the .trashinfo's lock, let go once its file is in place or taken back
    const Put claimed = ClaimInfo(trash.info.get(), entry, info_text, held, error);
    if (claimed == Put::kNameTaken) continue;
    if (claimed == Put::kFailed) return {};
    Put put = transfer.PutAs(trash.files.get(), entry, error);
    if (put == Put::kPlaced &&
        (::fsync(trash.files.get()) != 0 || ::fsync(trash.info.get()) != 0)) {
      error = ErrnoText("flush the Trash");
      ::unlinkat(trash.files.get(), entry.c_str(), 0);
      put = Put::kFailed;
    }
    if (put == Put::kPlaced) return entry;
    ::unlinkat(trash.info.get(), (entry + kInfoSuffix).c_str(), 0);
    if (put == Put::kFailed) return {};
  }
  error = "no free name in the Trash";
  return {};
}

}  // namespace

TrashPlaces UserTrashPlaces() { return TrashPlaces{HomeTrashFolder(), FindVolumeTop}; }

bool TrashStep::Run(const DirHandle& dir, const std::string& target, const struct stat& like,
                    std::string& error) {
  entry_.clear();  // a step is taken back only for the replace it belongs to
  struct stat entry_info {};
  if (::fstatat(dir.fd(), target.c_str(), &entry_info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(entry_info.st_mode)) {
    error = "only a regular file is put into the Trash";
    return false;
  }
  const std::string folder = CanonicalFolder(dir);
  if (folder.empty() || folder.front() != '/') {
    error = "the photo's folder has no path";
    return false;
  }
  std::optional<TrashDir> trash = ChooseTrash(places_, folder, like.st_dev, error);
  if (!trash) return false;
  RemoveOrphanInfosOnce(*trash);
  const std::string info_text = TrashInfoText(OriginalPath(*trash, folder, target));
  OriginalTransfer transfer(dir, target, like, places_.copy == TrashCopy::kAlways);
  entry_ = PlaceInTrash(*trash, transfer, target, info_text, error);
  if (entry_.empty()) return false;
  ::fstatat(trash->files.get(), entry_.c_str(), &entry_info_, AT_SYMLINK_NOFOLLOW);
  trash_path_ = trash->path;
  files_ = std::move(trash->files);
  info_ = std::move(trash->info);
  return true;
}

// The file goes before its .trashinfo: a .trashinfo without its file is passed over by every
// trash, a file without one is an emergency case.
void TrashStep::Undo() noexcept {
  if (entry_.empty()) return;
  ::unlinkat(files_.get(), entry_.c_str(), 0);
  ::unlinkat(info_.get(), (entry_ + kInfoSuffix).c_str(), 0);
  entry_.clear();
  files_.Reset();
  info_.Reset();
}

}  // namespace shrinkwell
