// libFuzzer target: the output stamp's reader on any bytes, and its placing on any bytes of a
// format the engine writes (which must leave a stamp the reader finds, or refuse).
#include <string>
#include <vector>

#include "image/codec/image_decoder.h"
#include "image/stamp/output_stamp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace shrinkwell;
  const std::span<const std::uint8_t> bytes(data, size);
  const auto found = ReadOutputStamp(bytes);
  if (found && !ParseOutputStamp(FormatOutputStamp(*found))) __builtin_trap();

  const OutputStamp stamp{4000, 3000, 123456, 1700000000, 123456789, {.m_fScale = 0.5f},
                          2000, 1500};
  std::vector<std::uint8_t> stamped(bytes.begin(), bytes.end());
  std::string error;
  if (StampOutput(stamped, SniffFormat(bytes), stamp, error) && ReadOutputStamp(stamped) != stamp) {
    __builtin_trap();
  }
  return 0;
}
