#include "fs/folder_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shrinkwell {

DirStream OpenEntries(const DirHandle& dir) {
  const int fd = ::dup(dir.fd());
  if (fd < 0) return nullptr;
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) ::close(fd);
  return DirStream(stream);
}

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

unsigned char EntryType(const DirHandle& dir, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type;
  struct stat own {};
  if (::fstatat(dir.fd(), entry.d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
  return static_cast<unsigned char>(IFTODT(own.st_mode));
}

std::string JoinPath(const std::string& folder, const char* name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace shrinkwell
