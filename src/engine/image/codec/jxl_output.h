// Collecting what a libjxl encoder writes, into a buffer that grows as it asks.
#pragma once

#include <jxl/encode.h>

#include <cstdint>
#include <string>
#include <vector>

namespace shrinkwell {

// Runs JxlEncoderProcessOutput until the encoder has written everything (its input closed
// before) and puts the file into `out`. False, with a reason, when libjxl fails.
bool DrainJxlEncoder(JxlEncoder* encoder, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace shrinkwell
