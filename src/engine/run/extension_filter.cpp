#include "run/extension_filter.h"

#include <string>

namespace shrinkwell {
namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

}  // namespace

bool MatchesExtension(std::string_view extensions, std::string_view path) {
  const std::string_view list = extensions.empty() ? std::string_view(".jpg") : extensions;
  const std::size_t dot = path.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot);

  // Items run between bars; the search for the next bar starts one past the current
  // position, so a bar in the very first position belongs to the first item.
  std::size_t pos = 0;
  while (true) {
    const std::size_t next = list.find('|', pos + 1);
    const std::size_t begin = pos == 0 ? 0 : pos + 1;
    const std::size_t end = next == std::string_view::npos ? list.size() : next;
    if (begin <= end && EqualsAsciiNoCase(list.substr(begin, end - begin), extension)) {
      return true;
    }
    if (next == std::string_view::npos) return false;
    pos = next;
  }
}

}  // namespace shrinkwell
