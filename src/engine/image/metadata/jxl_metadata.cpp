#include "image/metadata/jxl_metadata.h"

#include <vector>

#include "image/codec/jxl_boxes.h"

namespace shrinkwell {

bool ReadJxlMetadata(std::span<const std::uint8_t> file, EmbeddedMetadata& blocks,
                     std::string& error) {
  blocks = {};
  if (!IsJxlContainer(file)) return true;
  std::vector<std::uint8_t> plain(file.begin(), file.end());
  std::vector<JxlBox> boxes;
  if (!UnpackMetadataBoxes(plain, error) || !SplitJxlBoxes(plain, boxes, error)) return false;
  for (const JxlBox& box : boxes) {
    if (box.type == "Exif" && blocks.exif.empty() && box.content.size() >= 4) {
      const std::size_t offset = (std::size_t{box.content[0]} << 24) |
                                 (std::size_t{box.content[1]} << 16) |
                                 (std::size_t{box.content[2]} << 8) | box.content[3];
      if (offset <= box.content.size() - 4) {
        blocks.exif.assign(box.content.begin() + 4 + offset, box.content.end());
      }
    } else if (box.type == "xml " && blocks.xmp.empty()) {
      blocks.xmp.assign(box.content.begin(), box.content.end());
    }
  }
  return true;
}

}  // namespace shrinkwell
