// libFuzzer target: the output marker's reader on any bytes, and its stamp on any bytes of a
// format the engine writes (which must leave a marker the reader finds, or refuse).
#include <string>
#include <vector>

#include "image/codec/image_decoder.h"
#include "image/marker/output_marker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace shrinkwell;
  const std::span<const std::uint8_t> bytes(data, size);
  const auto found = ReadOutputMarker(bytes);
  if (found && !ParseOutputMarker(FormatOutputMarker(*found))) __builtin_trap();

  const OutputMarker marker{4000, 3000, 123456, 1700000000, 123456789, 0.5f, 2000, 1500};
  std::vector<std::uint8_t> stamped(bytes.begin(), bytes.end());
  std::string error;
  if (StampOutputMarker(stamped, SniffFormat(bytes), marker, error) &&
      ReadOutputMarker(stamped) != marker) {
    __builtin_trap();
  }
  return 0;
}
