// The output stamp in JPEG XL: the container's boxes are ISO BMFF's, so the stamp is the same
// top-level 'uuid' box as in HEIF and AVIF, after the last box (decoders skip boxes they do
// not know). libjxl may write its last codestream box "to the end of the file" (size 0);
// every size is made explicit first, so that a box can follow it.
#include "image/codec/jxl_boxes.h"
#include "image/stamp/stamp_places.h"

namespace shrinkwell::stamp_places {

bool StampJxl(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error) {
  std::vector<JxlBox> boxes;
  if (!SplitJxlBoxes(bytes, boxes, error)) return false;
  std::vector<std::uint8_t> sized;
  sized.reserve(bytes.size() + 64 + text.size());
  for (const JxlBox& box : boxes) AppendJxlBox(sized, box.type, box.content);
  if (!StampBmff(sized, text, error)) return false;
  bytes.swap(sized);
  return true;
}

std::optional<OutputStamp> FindJxl(StampSource& source) {
  if (!IsJxlContainer(source.head())) return std::nullopt;  // a bare codestream has no boxes
  return FindBmff(source);
}

}  // namespace shrinkwell::stamp_places
