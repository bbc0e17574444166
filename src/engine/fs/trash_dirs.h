// Where the freedesktop Trash keeps a user's trashed files: the home trash, and the trash in
// the top directory of another volume ($topdir/.Trash/$uid or $topdir/.Trash-$uid), found,
// checked and made as the Trash layout asks.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "fs/dir_handle.h"

namespace shrinkwell {

// One trash directory, open.
struct TrashDir {
  UniqueFd files;   // $trash/files: the trashed files
  UniqueFd info;    // $trash/info: one <name>.trashinfo for each of them
  std::string top;  // the volume's top directory, which Path= is relative to; "" for the home
                    // trash, whose Path= is absolute
  std::string path;  // the trash directory itself, the folder holding files/ and info/
};

// $XDG_DATA_HOME/Trash, XDG_DATA_HOME being $HOME/.local/share when it is unset, empty or
// not absolute; "" when no home folder is known.
std::string HomeTrashFolder();

// The device of `path` or, while it does not exist yet, of its nearest existing ancestor.
std::optional<dev_t> DeviceOf(const std::string& path);

// The top directory of the volume holding `folder` (an absolute path without symbolic links):
// the highest folder on its path that is on the same device. "" when `folder` is not there.
std::string FindVolumeTop(const std::string& folder);

// The home trash at `folder` (HomeTrashFolder()), made with its missing parents, private to
// the user. Empty, with `error`, when it cannot be made or opened.
std::optional<TrashDir> OpenHomeTrash(const std::string& folder, std::string& error);

// The trash of the volume whose top directory is `top`, for user `uid`: $top/.Trash/$uid when
// $top/.Trash is a folder (not a symbolic link) with the sticky bit, otherwise
// $top/.Trash-$uid; made when missing, and used only when it is a folder of the user's own.
// Empty when neither can be had.
std::optional<TrashDir> OpenVolumeTrash(const std::string& top, uid_t uid);

// Whether the open file or folder `fd` lies inside a trash, judged by where it really is
// (its path with every link resolved): under the home trash, or under a folder named
// .Trash or .Trash-$uid. A walk that follows links must never be led into one.
bool LiesInTrash(int fd);

// Whether the folder `name` inside `parent` is a trash: a volume's .Trash or .Trash-$uid, or
// the home trash itself. A walk over a volume or a home folder must not shrink trashed files.
bool IsTrashFolder(const DirHandle& parent, const char* name);

}  // namespace shrinkwell
