#include "photo/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "fs/atomic_write.h"
#include "image/codec/image_encoder.h"
#include "image/stamp/output_stamp.h"

namespace shrinkwell {
namespace {

struct ChosenFormat {
  ImageFormat format;
  const char* extension;
};

ChosenFormat Chosen(OutputFormat format) {
  switch (format) {
    case OutputFormat::kWebp:
      return {ImageFormat::kWebp, ".webp"};
    case OutputFormat::kAvif:
      return {ImageFormat::kAvif, ".avif"};
    case OutputFormat::kJxl:
      return {ImageFormat::kJxl, ".jxl"};
    case OutputFormat::kJpeg:
      break;
  }
  return {ImageFormat::kJpeg, ".jpg"};
}

// The folders between m_strFolder and the photo, from the photo's path as the walk built it.
bool FoldersUnder(const std::string& folder, const PhotoLocation& photo,
                  std::vector<std::string>& folders) {
  const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
  if (folder.empty() || !photo.path.starts_with(prefix)) return false;
  std::string_view rest = std::string_view(photo.path).substr(prefix.size());
  for (std::size_t slash = rest.find('/'); slash != std::string_view::npos;
       slash = rest.find('/')) {
    const std::string_view piece = rest.substr(0, slash);
    if (piece.empty() || piece == "." || piece == "..") return false;
    folders.emplace_back(piece);
    rest.remove_prefix(slash + 1);
  }
  return rest == photo.name;
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool FolderTakesEntries(const DirHandle& folder, std::string& error) {
  if (::faccessat(folder.fd(), ".", W_OK | X_OK, AT_EACCESS) == 0) return true;
  error = ErrnoText("output folder not writable");
  return false;
}

// The output folder does not exist yet: the nearest folder above it that does must take
// new folders.
bool NearestFolderTakesEntries(const std::filesystem::path& folder, std::string& error) {
  std::filesystem::path nearest = folder;
  std::error_code code;
  while (nearest.has_relative_path() && !std::filesystem::is_directory(nearest, code)) {
    nearest = nearest.parent_path();
  }
  const DirHandle existing = DirHandle::Open(nearest);
  if (!existing.valid()) {
    error = ErrnoText("output folder");
    return false;
  }
  return FolderTakesEntries(existing, error);
}

// The photo's name with its last extension made ".jxl" ("IMG_1.JPG": "IMG_1.jxl").
std::string WithJxlExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ".jxl";
}

// Makes `folder` and its missing parents, as create_directories does, and adds to `made`
// (when given) the ones made here.
void MakeFolders(const std::filesystem::path& folder, std::vector<std::string>* made) {
  std::vector<std::filesystem::path> missing;
  std::error_code code;
  for (std::filesystem::path at = folder; at.has_relative_path() &&
                                          !std::filesystem::is_directory(at, code);
       at = at.parent_path()) {
    missing.push_back(at);
  }
  for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
    if (::mkdir(at->c_str(), 0777) == 0 && made != nullptr) made->push_back(at->string());
  }
}

}  // namespace

ImageFormat OutputFormatOf(std::string_view photo_name, const ShrinkSettings& settings) {
  if (settings.m_bLosslessJxl) return ImageFormat::kJxl;
  if (settings.m_strOutputFolder.empty() && settings.m_bOverwrite) {
    return EncoderForPath(photo_name);
  }
  return Chosen(settings.m_eFormat).format;
}

bool PlanOutputTarget(const PhotoLocation& photo, const ShrinkSettings& settings,
                      OutputTarget& target, std::string& error) {
  const ChosenFormat chosen =
      settings.m_bLosslessJxl ? Chosen(OutputFormat::kJxl) : Chosen(settings.m_eFormat);
  const std::string_view photo_folder =
      std::string_view(photo.path).substr(0, photo.path.size() - photo.name.size());
  target = OutputTarget{};
  if (!settings.m_strOutputFolder.empty()) {
    if (!FoldersUnder(settings.m_strFolder, photo, target.folders)) {
      error = "the photo does not lie under the folder of the run";
      return false;
    }
    target.in_output_folder = true;
    target.format = chosen.format;
    target.name =
        EncoderForPath(photo.name) == chosen.format ? photo.name : photo.name + chosen.extension;
    target.path = settings.m_strOutputFolder;
    for (const std::string& folder : target.folders) target.path = Join(target.path, folder);
    target.path = Join(target.path, target.name);
  } else if (settings.m_bOverwrite && settings.m_bLosslessJxl) {
    target.replaces_photo = true;
    target.format = ImageFormat::kJxl;
    target.name = WithJxlExtension(photo.name);
    target.path = std::string(photo_folder) + target.name;
  } else if (settings.m_bLosslessJxl) {
    target.format = ImageFormat::kJxl;
    target.name = photo.name + chosen.extension;
    target.path = std::string(photo_folder) + target.name;
  } else if (settings.m_bOverwrite) {
    target.over_photo = true;
    target.format = OutputFormatOf(photo.name, settings);
    target.name = photo.name;
    target.path = photo.path;
  } else {
    target.format = chosen.format;
    target.name = photo.name + ".small" + chosen.extension;
    target.path = std::string(photo_folder) + target.name;
  }
  std::string missing;
  target.folder = OpenTargetFolder(photo, settings, target, false, missing);
  return true;
}

std::shared_ptr<const DirHandle> OpenTargetFolder(const PhotoLocation& photo,
                                                  const ShrinkSettings& settings,
                                                  const OutputTarget& target, bool create,
                                                  std::string& error,
                                                  std::vector<std::string>* made) {
  if (!target.in_output_folder) return photo.dir;
  if (create) MakeFolders(settings.m_strOutputFolder, made);
  DirHandle folder = DirHandle::Open(settings.m_strOutputFolder);
  std::string path = settings.m_strOutputFolder;
  for (const std::string& name : target.folders) {
    if (!folder.valid()) break;
    path = Join(path, name);
    DirHandle child = folder.OpenChild(name);
    if (!child.valid() && errno == ENOENT && create) {
      const bool made_here = ::mkdirat(folder.fd(), name.c_str(), 0777) == 0;
      if (made_here && made != nullptr) made->push_back(path);
      // Made here, or by another job meanwhile.
      if (made_here || errno == EEXIST) child = folder.OpenChild(name);
    }
    folder = std::move(child);
  }
  if (!folder.valid()) {
    error = ErrnoText("output folder");
    return nullptr;
  }
  return std::make_shared<const DirHandle>(std::move(folder));
}

bool MayTakeTarget(const OutputTarget& target, bool& create_only, std::string& error) {
  create_only = false;
  if (target.over_photo) return true;
  struct stat existing {};
  if (!target.folder ||
      ::fstatat(target.folder->fd(), target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
    create_only = true;
    return true;
  }
  if (ReadOutputStamp(*target.folder, target.name)) return true;
  error = "a file this program did not write is in the way";
  return false;
}

bool TargetLooksWritable(const PhotoLocation& photo, const ShrinkSettings& settings,
                         const OutputTarget& target, std::string& error) {
  if (target.folder) return CanWriteTarget(*target.folder, target.name, error);
  if (!target.in_output_folder) return CanWriteTarget(*photo.dir, target.name, error);
  DirHandle folder = DirHandle::Open(settings.m_strOutputFolder);
  if (!folder.valid()) return NearestFolderTakesEntries(settings.m_strOutputFolder, error);
  for (const std::string& name : target.folders) {
    DirHandle child = folder.OpenChild(name);
    if (!child.valid() && errno != ENOENT) {
      error = ErrnoText("output folder");
      return false;
    }
    if (!child.valid()) return FolderTakesEntries(folder, error);  // the rest is to be made
    folder = std::move(child);
  }
  return CanWriteTarget(folder, target.name, error);
}

}  // namespace shrinkwell
