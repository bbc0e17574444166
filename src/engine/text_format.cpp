#include "text_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace shrinkwell {

std::string FormatFixed(double value, int precision) {
  // Large enough for any double in fixed notation with a small precision.
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, precision);
  return std::string(buffer.data(), result.ptr);
}

std::string CountOf(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string WithArticle(const std::string& noun) {
  const char first = noun.empty() ? 'x' : static_cast<char>(noun[0] | 0x20);
  const bool vowel = first == 'a' || first == 'e' || first == 'i' || first == 'o' || first == 'u';
  return (vowel ? "an " : "a ") + noun;
}

std::string FormatSavedText(double savedKB) {
  return "已节省: " + FormatFixed(savedKB / 1024.0, 2) + " MB";
}

std::string EscapeControls(const std::string& name) {
  // \a (7) to \r (13) have letters of their own, in code order.
  constexpr std::string_view kLetters = "abtnvfr";
  const auto is_control = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
  // Most names have none: they are given back without building a copy byte by byte.
  if (std::none_of(name.begin(), name.end(), is_control)) return name;
  std::string escaped;
  escaped.reserve(name.size() + 8);
  for (const char byte : name) {
    const auto c = static_cast<unsigned char>(byte);
    if (!is_control(c)) {
      escaped += byte;
      continue;
    }
    escaped += '\\';
    if (c >= '\a' && c <= '\r') {
      escaped += kLetters[c - '\a'];
    } else {
      escaped += static_cast<char>('0' + (c >> 6));
      escaped += static_cast<char>('0' + ((c >> 3) & 7));
      escaped += static_cast<char>('0' + (c & 7));
    }
  }
  return escaped;
}

}  // namespace shrinkwell
