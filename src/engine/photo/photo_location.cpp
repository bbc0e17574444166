#include "photo/photo_location.h"

#include <cerrno>
#include <string_view>

#include "fs/beneath.h"

namespace shrinkwell {

PhotoLocation LocatePhoto(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  if (folder.empty()) folder = "/";
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return PhotoLocation{std::make_shared<const DirHandle>(DirHandle::Open(folder)), std::move(name),
                       path};
}

PhotoLocation LocateBeneath(const DirHandle& root, const std::string& root_path,
                            const std::string& path) {
  const std::string prefix = root_path.ends_with('/') ? root_path : root_path + "/";
  const std::size_t slash = path.rfind('/');
  PhotoLocation photo{std::make_shared<const DirHandle>(UniqueFd()),
                      slash == std::string::npos ? path : path.substr(slash + 1), path};
  if (!path.starts_with(prefix) || slash == std::string::npos || slash + 1 < prefix.size()) {
    errno = EXDEV;
    return photo;
  }
  const std::string_view folder =
      std::string_view(path).substr(prefix.size(), slash + 1 - prefix.size());
  photo.dir = std::make_shared<const DirHandle>(
      OpenFolderBeneath(root, folder.empty() ? folder : folder.substr(0, folder.size() - 1),
                        LinksBeneath::kRefused));
  return photo;
}

}  // namespace shrinkwell
