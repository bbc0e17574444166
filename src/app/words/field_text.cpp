// Showing and scanning the scale and threshold fields, and reading and showing the size
// fields of the options.
#include "words/field_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace shrinkwell::app {
namespace {

bool IsScanSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Index of the first character after the white space that scanf skips.
std::size_t SkipSpace(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsScanSpace(text[i])) ++i;
  return i;
}

std::size_t SkipDigits(std::u16string_view text, std::size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// The longest prefix of `text` that is a decimal floating-point number, as ASCII; empty
// when there is none. Sets `exponentNegative` when the number carries a negative exponent.
std::string MatchDecimal(std::u16string_view text, bool& exponentNegative) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  const std::size_t intEnd = SkipDigits(text, i);
  std::size_t end = intEnd;
  bool anyDigit = intEnd > i;
  if (end < text.size() && text[end] == u'.') {
    const std::size_t fracEnd = SkipDigits(text, end + 1);
    anyDigit = anyDigit || fracEnd > end + 1;
    end = fracEnd;
  }
  if (!anyDigit) return {};
  exponentNegative = false;
  if (end < text.size() && (text[end] == u'e' || text[end] == u'E')) {
    std::size_t j = end + 1;
    const bool negative = j < text.size() && text[j] == u'-';
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
    const std::size_t expEnd = SkipDigits(text, j);
    if (expEnd > j) {
      end = expEnd;
      exponentNegative = negative;
    }
  }
  return std::string(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace

std::string FormatScale(float scale) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(scale),
                                    std::chars_format::general, 6);
  std::string text(buffer, result.ptr);
  // The platform's printf writes at least three exponent digits: 1e-05 becomes 1e-005.
  const std::size_t e = text.find('e');
  if (e != std::string::npos) {
    const std::size_t digits = text.size() - (e + 2);
    if (digits < 3) text.insert(e + 2, 3 - digits, '0');
  }
  return text;
}

std::string FormatThreshold(std::int32_t threshold) { return std::to_string(threshold); }

std::optional<float> ScanScale(std::u16string_view text) {
  text = text.substr(0, kScaleScanLimit);
  text.remove_prefix(SkipSpace(text));
  bool exponentNegative = false;
  std::string number = MatchDecimal(text, exponentNegative);
  if (number.empty()) return std::nullopt;
  const bool negative = number.front() == '-';
  const char* first = number.data() + ((number.front() == '+' || negative) ? 1 : 0);
  double value = 0.0;
  const auto result = std::from_chars(first, number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // strtod's answers: an overflow is infinite, an underflow is zero.
    value = exponentNegative ? 0.0 : std::numeric_limits<double>::infinity();
  }
  if (negative) value = -value;
  if (std::fabs(value) > std::numeric_limits<float>::max() && std::isfinite(value)) {
    return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(value));
  }
  return static_cast<float>(value);
}

std::optional<std::int32_t> ScanThreshold(std::u16string_view text) {
  text = text.substr(0, kThresholdScanLimit);
  std::size_t i = SkipSpace(text);
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  const std::size_t end = SkipDigits(text, i);
  if (end == i) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t k = i; k < end; ++k) value = value * 10 + (text[k] - u'0');
  if (negative) value = ~value + 1;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace shrinkwell::app
