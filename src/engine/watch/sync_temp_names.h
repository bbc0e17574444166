// The names sync clients give a file while it is still arriving. Such a file is renamed to
// its own name once it is whole, and only under that name is it a photo: a watch never
// takes one of these for a photo, whatever extension list it runs with.
#pragma once

#include <string_view>

namespace shrinkwell {

// Syncthing's ".syncthing.NAME.tmp" and "~syncthing~NAME.tmp", the Nextcloud and ownCloud
// desktop clients' ".NAME.~1a2b", and "NAME.part" (browsers, KDE, the ownCloud and
// Nextcloud uploads' "NAME.ocTransferId123.part"); also this program's own temporary files.
bool IsSyncTempName(std::string_view name);

}  // namespace shrinkwell
