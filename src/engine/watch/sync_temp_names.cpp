#include "watch/sync_temp_names.h"

#include <string>

#include "fs/atomic_write.h"

namespace shrinkwell {
namespace {

bool IsAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// ".NAME.~xxxx": a hidden name ending in ".~" and letters or digits.
bool IsNextcloudTemp(std::string_view name) {
  if (name.size() < 4 || name.front() != '.') return false;
  const std::size_t tilde = name.rfind(".~");
  if (tilde == std::string_view::npos || tilde == 0 || tilde + 2 == name.size()) return false;
  for (const char c : name.substr(tilde + 2)) {
    if (!IsAlnum(c)) return false;
  }
  return true;
}

}  // namespace

bool IsSyncTempName(std::string_view name) {
  if (name.starts_with(".syncthing.") && name.ends_with(".tmp")) return true;
  if (name.starts_with("~syncthing~") && name.ends_with(".tmp")) return true;
  if (name.ends_with(".part")) return true;
  if (IsNextcloudTemp(name)) return true;
  return IsTempFileName(std::string(name).c_str());
}

}  // namespace shrinkwell
