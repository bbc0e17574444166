#include "image/codec/jxl_output.h"

#include <algorithm>

namespace shrinkwell {

bool DrainJxlEncoder(JxlEncoder* encoder, std::vector<std::uint8_t>& out, std::string& error) {
  out.resize(64 * 1024);
  std::size_t used = 0;
  for (;;) {
    std::uint8_t* next = out.data() + used;
    std::size_t available = out.size() - used;
    const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder, &next, &available);
    used = static_cast<std::size_t>(next - out.data());
    if (status == JXL_ENC_SUCCESS) break;
    if (status != JXL_ENC_NEED_MORE_OUTPUT) {
      error = JxlEncoderGetError(encoder) == JXL_ENC_ERR_OOM ? "out of memory"
                                                             : "JPEG XL encoding failed";
      return false;
    }
    out.resize(std::max<std::size_t>(out.size() * 2, used + 64 * 1024));
  }
  out.resize(used);
  return true;
}

}  // namespace shrinkwell
