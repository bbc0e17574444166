#include "text_format.h"

#include <array>
#include <charconv>

namespace shrinkwell {

std::string FormatFixed(double value, int precision) {
  // Large enough for any double in fixed notation with a small precision.
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, precision);
  return std::string(buffer.data(), result.ptr);
}

std::string FormatSavedText(double savedKB) {
  return "已节省: " + FormatFixed(savedKB / 1024.0, 2) + " MB";
}

}  // namespace shrinkwell
