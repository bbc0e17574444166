// libFuzzer target: the JPEG XL decoder, the rebuild of a kept JPEG and the rewriting of the
// container's metadata boxes, over the same data.
#include <vector>

#include "fuzz_decoder.h"
#include "image/codec/jxl_boxes.h"
#include "image/codec/jxl_rebuild.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (shrinkwell::SniffFormat(bytes) != shrinkwell::ImageFormat::kJxl) return -1;
  std::vector<std::uint8_t> file(data, data + size);
  std::string error;
  if (shrinkwell::UnpackMetadataBoxes(file, error)) {
    std::vector<shrinkwell::JxlBox> boxes;
    // What was rewritten is a container whose boxes tile it again.
    if (!shrinkwell::SplitJxlBoxes(file, boxes, error)) __builtin_trap();
  }
  std::vector<std::uint8_t> jpeg;
  shrinkwell::RebuildJpeg(bytes, std::size_t{1} << 24, jpeg, error);
  return shrinkwell::FuzzDecoder(data, size, shrinkwell::ImageFormat::kJxl);
}
