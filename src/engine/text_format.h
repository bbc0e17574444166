// Number formatting for log lines and box texts, independent of the process locale
// (a window toolkit may switch LC_NUMERIC to a locale with a decimal comma).
#pragma once

#include <string>

namespace shrinkwell {

// printf "%.<precision>f" in the C locale.
std::string FormatFixed(double value, int precision);

// The saved-space box text: "已节省: %.2f MB" with the kilobytes shown as megabytes.
std::string FormatSavedText(double savedKB);

}  // namespace shrinkwell
