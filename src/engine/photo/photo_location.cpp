#include "photo/photo_location.h"

namespace shrinkwell {

PhotoLocation LocatePhoto(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  if (folder.empty()) folder = "/";
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return PhotoLocation{std::make_shared<const DirHandle>(DirHandle::Open(folder)), std::move(name),
                       path};
}

}  // namespace shrinkwell
