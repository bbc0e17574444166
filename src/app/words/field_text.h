// How the number fields of the main dialog and the size fields of the options dialog are
// shown and read back, independent of the process locale (the toolkit may switch LC_NUMERIC
// to one with a decimal comma).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "size_text.h"

namespace shrinkwell::app {

// Characters of a field that the commit looks at; the rest is never read.
inline constexpr std::size_t kScaleScanLimit = 399;
inline constexpr std::size_t kThresholdScanLimit = 63;

// printf "%.*g" with precision 6 of the value widened to double, exponents written with at
// least three digits: 1 for 1.0, 0.123457 for 0.123456789, 1e-005 for 0.00001.
std::string FormatScale(float scale);

// printf "%d".
std::string FormatThreshold(std::int32_t threshold);

// scanf "%lf" over the first kScaleScanLimit characters: leading white space skipped, an
// optional sign, digits with an optional point and exponent; what follows is ignored. The
// value is rounded to float. Empty when no number starts the text.
std::optional<float> ScanScale(std::u16string_view text);

// scanf "%d" over the first kThresholdScanLimit characters: leading white space skipped, an
// optional sign, digits; what follows is ignored. A value outside 32 bits wraps, as the
// scanning of the platform this program comes from does. Empty when no digit can be read.
std::optional<std::int32_t> ScanThreshold(std::u16string_view text);

}  // namespace shrinkwell::app
