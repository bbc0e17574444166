#include "fs/trash_dirs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace shrinkwell {
namespace {

// What a user's own trash folders are made with: nobody else may list or read them.
constexpr mode_t kPrivateFolder = 0700;

std::string PasswordFileHome() {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr) {
    return {};
  }
  return found->pw_dir;
}

// Opens the folder `name` inside `parent`, making it when it is missing. A new folder's entry
// is flushed to disk with its parent before anything is put into it.
UniqueFd OpenOrMakeFolder(int parent, const char* name, bool follow_link) {
  if (::mkdirat(parent, name, kPrivateFolder) == 0) {
    ::fsync(parent);
  } else if (errno != EEXIST) {
    return UniqueFd();
  }
  const int no_follow = follow_link ? 0 : O_NOFOLLOW;
  return UniqueFd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | no_follow));
}

// files/ and info/ inside an open trash directory; neither may be a symbolic link.
std::optional<TrashDir> OpenTrashIn(int trash, std::string top, std::string path) {
  TrashDir dir{OpenOrMakeFolder(trash, "files", false), OpenOrMakeFolder(trash, "info", false),
               std::move(top), std::move(path)};
  if (!dir.files.valid() || !dir.info.valid()) return std::nullopt;
  return dir;
}

// A volume trash is used only when it is a folder of the user's own: anyone may make
// .Trash/$uid in a shared .Trash, and trashed photos must not land in a stranger's folder.
UniqueFd OwnTrashFolder(int parent, const std::string& name, uid_t uid) {
  UniqueFd folder = OpenOrMakeFolder(parent, name.c_str(), false);
  struct stat info {};
  if (!folder.valid() || ::fstat(folder.get(), &info) != 0 || info.st_uid != uid) {
    return UniqueFd();
  }
  return folder;
}

// A volume trash's own name: .Trash, or .Trash-$uid.
bool IsTrashName(const char* name) {
  if (std::strcmp(name, ".Trash") == 0) return true;
  if (std::strncmp(name, ".Trash-", 7) != 0 || name[7] == '\0') return false;
  const char* digit = name + 7;
  while (*digit >= '0' && *digit <= '9') ++digit;
  return *digit == '\0';
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace

std::string HomeTrashFolder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && data_home[0] == '/') return std::string(data_home) + "/Trash";
  const char* home_variable = std::getenv("HOME");
  const std::string home = home_variable != nullptr && home_variable[0] == '/'
                               ? std::string(home_variable)
                               : PasswordFileHome();
  if (home.empty() || home.front() != '/') return {};
  return (home == "/" ? "" : home) + "/.local/share/Trash";
}

std::optional<dev_t> DeviceOf(const std::string& path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  for (std::string at = path;; at = ParentOf(at)) {
    struct stat info {};
    if (::stat(at.c_str(), &info) == 0) return info.st_dev;
    if (at == "/") return std::nullopt;
  }
}

std::string FindVolumeTop(const std::string& folder) {
  struct stat own {};
  if (folder.empty() || folder.front() != '/' || ::stat(folder.c_str(), &own) != 0) return {};
  std::string top = folder;
  while (top != "/") {
    const std::string parent = ParentOf(top);
    struct stat above {};
    if (::stat(parent.c_str(), &above) != 0 || above.st_dev != own.st_dev) break;
    top = parent;
  }
  return top;
}

std::optional<TrashDir> OpenHomeTrash(const std::string& folder, std::string& error) {
  if (folder.empty() || folder.front() != '/') {
    error = "no home folder for the Trash";
    return std::nullopt;
  }
  // The parents are the user's own and may be symbolic links (a moved ~/.local, say).
  UniqueFd at(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::size_t begin = 1;
  while (at.valid() && begin < folder.size()) {
    std::size_t end = folder.find('/', begin);
    if (end == std::string::npos) end = folder.size();
    const std::string part = folder.substr(begin, end - begin);
    begin = end + 1;
    if (!part.empty()) at = OpenOrMakeFolder(at.get(), part.c_str(), true);
  }
  std::optional<TrashDir> trash;
  if (at.valid()) trash = OpenTrashIn(at.get(), {}, folder);
  if (!trash) error = "home trash " + folder + ": " + std::strerror(errno);
  return trash;
}

std::optional<TrashDir> OpenVolumeTrash(const std::string& top, uid_t uid) {
  const UniqueFd top_fd(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!top_fd.valid()) return std::nullopt;
  const std::string uid_text = std::to_string(uid);

  // (1) An administrator's shared .Trash: only a real folder with the sticky bit will do.
  const UniqueFd shared(
      ::openat(top_fd.get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat shared_info {};
  if (shared.valid() && ::fstat(shared.get(), &shared_info) == 0 &&
      (shared_info.st_mode & S_ISVTX) != 0) {
    const UniqueFd own = OwnTrashFolder(shared.get(), uid_text, uid);
    if (own.valid()) {
      if (auto trash = OpenTrashIn(own.get(), top, (top == "/" ? "" : top) + "/.Trash/" + uid_text)) return trash;
    }
  }
  // (2) Otherwise, or when (1) fails at any point, the user's own .Trash-$uid.
  const UniqueFd own = OwnTrashFolder(top_fd.get(), ".Trash-" + uid_text, uid);
  if (!own.valid()) return std::nullopt;
  return OpenTrashIn(own.get(), top, (top == "/" ? "" : top) + "/.Trash-" + uid_text);
}

bool LiesInTrash(int fd) {
  std::vector<char> buffer(PATH_MAX + 1);
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
  // Where it lies cannot be told: the safe answer for a walk that would enter it.
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return true;
  const std::string path(buffer.data(), static_cast<std::size_t>(length));
  std::size_t begin = 0;
  while (begin < path.size()) {
    std::size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    if (IsTrashName(path.substr(begin, end - begin).c_str())) return true;
    begin = end + 1;
  }
  const std::string home_trash = HomeTrashFolder();
  if (home_trash.empty()) return false;
  std::vector<char> resolved(PATH_MAX + 1);
  const std::string home = ::realpath(home_trash.c_str(), resolved.data()) != nullptr
                               ? std::string(resolved.data())
                               : home_trash;
  return path == home || path.starts_with(home + "/");
}

bool IsTrashFolder(const DirHandle& parent, const char* name) {
  if (IsTrashName(name)) return true;
  if (std::strcmp(name, "Trash") != 0) return false;
  const std::string home_trash = HomeTrashFolder();
  struct stat folder {
  }, home{};
  return !home_trash.empty() && ::fstatat(parent.fd(), name, &folder, 0) == 0 &&
         ::stat(home_trash.c_str(), &home) == 0 && folder.st_dev == home.st_dev &&
         folder.st_ino == home.st_ino;
}

}  // namespace shrinkwell
