#include "run/walk_rules.h"

#include <filesystem>

#include "fs/atomic_write.h"
#include "fs/trash_dirs.h"
#include "run/extension_filter.h"
#include "run/photo_shard.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;

// The folder's path with "." and ".." resolved as text and no trailing slash.
fs::path NormalFolder(const std::string& path) {
  fs::path normal = fs::path(path).lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

std::optional<std::pair<dev_t, ino_t>> IdentityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return std::make_pair(info.st_dev, info.st_ino);
}

}  // namespace

WalkRules::WalkRules(const ShrinkSettings& settings, std::string root)
    : root_(std::move(root)),
      extensions_(WalkedExtensions(settings)),
      recursive_(settings.m_bRecursive != 0),
      follow_links_(settings.m_bFollowLinks),
      shard_index_(settings.m_nShardIndex),
      shard_count_(settings.m_nShardCount) {
  if (settings.m_strOutputFolder.empty()) return;
  const fs::path root_path = NormalFolder(root_);
  const fs::path output_path = NormalFolder(settings.m_strOutputFolder);
  output_identity_ = IdentityOf(output_path);
  // Outputs written into the walked folder itself are beside their photos: nothing to leave out.
  if (output_path == root_path || (output_identity_ && output_identity_ == IdentityOf(root_))) {
    output_identity_.reset();
    return;
  }
  output_folder_ = output_path.string();
  const fs::path relative = output_path.lexically_relative(root_path);
  if (!relative.empty() && *relative.begin() != "..") output_relative_ = relative.string();
}

std::string_view WalkRules::RelativePath(const std::string& path) const {
  std::string_view relative(path);
  if (!relative.starts_with(root_)) return relative;
  relative.remove_prefix(root_.size());
  if (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
  return relative;
}

std::optional<PassedOver> WalkRules::PassesOver(const DirHandle& parent, const char* name,
                                                const std::string& path) const {
  if (!output_relative_.empty() && RelativePath(path) == output_relative_) {
    return PassedOver::kOutputFolder;
  }
  if (IsTrashFolder(parent, name)) return PassedOver::kTrash;
  return std::nullopt;
}

bool WalkRules::IsOutputFolder(const struct stat& identity) {
  if (output_folder_.empty()) return false;
  if (!output_identity_) output_identity_ = IdentityOf(output_folder_);  // made since
  return output_identity_ && *output_identity_ == std::make_pair(identity.st_dev, identity.st_ino);
}

FolderEntry WalkRules::EntersFolder(const struct stat& identity) {
  if (IsOutputFolder(identity)) return FolderEntry::kOutputFolder;
  return entered_.emplace(identity.st_dev, identity.st_ino).second ? FolderEntry::kEnter
                                                                    : FolderEntry::kEnteredBefore;
}

bool WalkRules::IsPhoto(const std::string& path, const char* name) const {
  if (IsTempFileName(name)) return false;
  if (!MatchesExtension(extensions_, path)) return false;
  return shard_count_ <= 1 || ShardOf(RelativePath(path), shard_count_) == shard_index_;
}

}  // namespace shrinkwell
