// Where a photo's output goes and under which name: beside the photo as "<photo>.small.jpg"
// (".small.webp", ".small.avif" by the chosen format); over the photo, in the format its own
// extension names; or under an output folder at the photo's path relative to the run's
// folder, named like the photo when the chosen format is the one its extension names
// ("a/b/IMG_1.jpg") and with the format's extension appended when not ("a/b/IMG_2.HEIC.jpg").
// A JPEG kept in JPEG XL (--lossless-jxl) is "<photo>.jxl" beside the photo and under an
// output folder, and over the photo "IMG_1.jxl" for "IMG_1.jpg" (see replaces_photo).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fs/dir_handle.h"
#include "image/image.h"
#include "photo/photo_location.h"
#include "shrink_settings.h"

namespace shrinkwell {

struct OutputTarget {
  ImageFormat format = ImageFormat::kUnknown;  // kUnknown: no encoder claims the name
  std::string name;                            // in its folder
  std::string path;                            // the full path, for the log and the report
  bool over_photo = false;
  // With --lossless-jxl over the photo: the output is "<name>.jxl" beside it and the photo
  // goes once the output is in place (over_photo stays false: the name differs).
  bool replaces_photo = false;
  bool in_output_folder = false;
  std::vector<std::string> folders;  // in the output folder: the folders under it, outermost first
  // The folder the output goes into, opened once when the target is planned; null while it
  // is still to be made (in an output folder) or cannot be opened.
  std::shared_ptr<const DirHandle> folder;
  // A JPEG output keeps whole chroma (4:4:4); set once the photo is read (chroma_choice.h).
  bool full_chroma = false;
};

// The format `photo_name`'s output is written in: its own extension's over the photo, the
// chosen format otherwise. kUnknown when no encoder claims the extension.
ImageFormat OutputFormatOf(std::string_view photo_name, const ShrinkSettings& settings);

// Names the output of `photo` and opens the folder it goes into when that exists. False,
// with a reason, when an output folder is chosen and the photo's path does not lie under
// m_strFolder.
bool PlanOutputTarget(const PhotoLocation& photo, const ShrinkSettings& settings,
                      OutputTarget& target, std::string& error);

// Opens the folder the output goes into, relative to open folders from the output folder
// down (so depth is no limit). With `create`, missing folders are made on the way (mode 0777
// less the umask), the output folder itself included; `made`, when given, gets the absolute
// path of each folder this call made, outermost first (one another job made meanwhile is
// not among them). Null, with a reason, when a folder is missing and not to be made, or
// cannot be opened or made.
std::shared_ptr<const DirHandle> OpenTargetFolder(const PhotoLocation& photo,
                                                  const ShrinkSettings& settings,
                                                  const OutputTarget& target, bool create,
                                                  std::string& error,
                                                  std::vector<std::string>* made = nullptr);

// Beside the photo and in an output folder, a file already at the target is replaced only
// when this program wrote it (a link there is never ours). Where there is none,
// `create_only` asks the write to make sure that none has appeared when ours is put in place.
bool MayTakeTarget(const OutputTarget& target, bool& create_only, std::string& error);

// For a run that writes nothing: whether writing the target could succeed as far as can be
// told without writing (the folder it goes into, or, when folders are still to be made, the
// nearest one that exists, takes new files, and an existing target may be written).
bool TargetLooksWritable(const PhotoLocation& photo, const ShrinkSettings& settings,
                         const OutputTarget& target, std::string& error);

}  // namespace shrinkwell
