#include "value_checks.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace shrinkwell::cli {
namespace {

// The checks' messages quote what was given; CLI11 puts the option's name before them.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One item of an extension list in the "|" form, or "" when it names no extension.
std::string NormalItem(std::string item) {
  while (!item.empty() && IsBlank(item.back())) item.pop_back();
  std::size_t first = 0;
  while (first < item.size() && IsBlank(item[first])) ++first;
  if (first < item.size() && item[first] == '*') ++first;
  item.erase(0, first);
  if (item.empty()) return item;
  return item.front() == '.' ? item : "." + item;
}

}  // namespace

CLI::Validator WholeNumber(long long min, long long max, bool say_range) {
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        const std::size_t digits = !text.empty() && text.front() == '-' ? 1 : 0;
        if (text.size() == digits ||
            text.find_first_not_of("0123456789", digits) != std::string::npos) {
          return Quoted(text) + " is not a whole number";
        }
        const std::size_t first = text.find_first_not_of('0', digits);
        text.erase(digits, (first == std::string::npos ? text.size() - 1 : first) - digits);
        errno = 0;
        const long long value = std::strtoll(text.c_str(), nullptr, 10);
        if (errno != ERANGE && value >= min && value <= max) return {};
        if (say_range) {
          return Quoted(text) + " is not from " + std::to_string(min) + " to " +
                 std::to_string(max);
        }
        return Quoted(text) + (digits == 1 ? " is too small" : " is too large");
      },
      "");
}

CLI::Validator NumberFromTo(double min, double max) {
  auto number = [](double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
  };
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        const double value = std::strtod(text.c_str(), nullptr);
        if (value >= min && value <= max) return {};
        return Quoted(text) + " is not from " + number(min) + " to " + number(max);
      },
      "");
}

CLI::Validator FiniteNumber() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || std::isnan(value)) {
          return Quoted(text) + " is not a number";
        }
        if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
          return Quoted(text) + " is too large";
        }
        return {};
      },
      "");
}

CLI::Validator PercentShare() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        std::string_view number(text);
        if (!number.ends_with('%')) return {};
        number.remove_suffix(1);
        while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
        const std::string digits(number);
        char* end = nullptr;
        const double value = std::strtod(digits.c_str(), &end);
        if (digits.empty() || *end != '\0' || !std::isfinite(value)) {
          return Quoted(text) + " is not a number";
        }
        char share[32];
        std::snprintf(share, sizeof share, "%.9g", value / 100.0);
        text = share;
        return {};
      },
      "");
}

std::string NormalExtensionList(const std::string& text) {
  std::string list;
  std::size_t begin = 0;
  while (begin <= text.size()) {
    const std::size_t end = std::min(text.find_first_of("|,", begin), text.size());
    const std::string item = NormalItem(text.substr(begin, end - begin));
    if (!item.empty()) list += (list.empty() ? "" : "|") + item;
    begin = end + 1;
  }
  return list;
}

CLI::Validator ExtensionList() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        std::string list = NormalExtensionList(text);
        if (list.empty() && !text.empty()) return Quoted(text) + " names no extension";
        text = std::move(list);
        return {};
      },
      "");
}

}  // namespace shrinkwell::cli

namespace shrinkwell::cli {

CLI::Validator ByteSize() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const std::optional<std::int64_t> bytes = ParseByteSize(text);
        if (!bytes) {
          return Quoted(text) + " is not a size: bytes, or a number with K or M (500K, 1.5M)";
        }
        if (*bytes == 0) return Quoted(text) + " is not a size above 0 bytes";
        // No photo comes near a size under 1 KiB: a number without a unit there is a K
        // left out, not a wish for files that small.
        const bool no_unit = !text.empty() && std::isdigit(static_cast<unsigned char>(text.back()));
        if (no_unit && *bytes < 1024) {
          return Quoted(text) + " is " + text + " bytes, too few for any photo: did you mean " +
                 text + "K?";
        }
        text = std::to_string(*bytes);
        return {};
      },
      "");
}

}  // namespace shrinkwell::cli
