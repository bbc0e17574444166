// A photo's file, opened once: only a regular file is opened (a FIFO or device named like a
// photo is refused before it is opened, a symbolic link unless the user asked to follow
// links), opening never blocks, and it is read whole only once its pixels are needed.
#pragma once

#include <sys/stat.h>

#include <string>

#include "fs/dir_handle.h"
#include "image/image.h"
#include "photo/photo_location.h"

namespace shrinkwell {

// Files larger than this are not read (no photo of kMaxPixels comes near it).
inline constexpr long long kMaxPhotoBytes = 2LL << 30;

struct PhotoFile {
  UniqueFd fd;
  struct stat info {};  // as the open file was when it was opened
};

// Opens the photo; false with a reason when it cannot be opened or is not a regular file
// of at most kMaxPhotoBytes.
bool OpenPhotoFile(const PhotoLocation& photo, PhotoFile& file, std::string& error);

// Reads the opened file whole from its start. A file that shrank meanwhile gives what is
// there (the decoder then judges it).
bool ReadPhotoBytes(const PhotoFile& file, ByteBuffer& bytes, std::string& error);

}  // namespace shrinkwell
