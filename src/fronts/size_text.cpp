#include "size_text.h"

#include <charconv>
#include <limits>
#include <string>

namespace shrinkwell {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The leading digits of `text`, taken off it.
std::string_view TakeDigits(std::string_view& text) {
  std::size_t count = 0;
  while (count < text.size() && IsAsciiDigit(text[count])) ++count;
  const std::string_view digits = text.substr(0, count);
  text.remove_prefix(count);
  return digits;
}

constexpr std::int64_t kKiB = std::int64_t{1} << 10;
constexpr std::int64_t kMiB = std::int64_t{1} << 20;

// The bytes a unit stands for: 1 for none, kKiB for K, KB and KiB, kMiB for M, MB and MiB,
// in any case; 0 for anything else.
std::int64_t UnitBytes(std::string_view unit) {
  if (unit.empty()) return 1;
  std::string lower(unit);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const char* suffix : {"", "b", "ib"}) {
    if (lower == std::string("k") + suffix) return kKiB;
    if (lower == std::string("m") + suffix) return kMiB;
  }
  return 0;
}

std::optional<std::int32_t> PositiveSide(std::string_view text) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || !IsAsciiDigit(text.front()) || error != std::errc() ||
      end != text.data() + text.size() || value < 1) {
    return std::nullopt;
  }
  return value;
}

// `value` / 10^decimals, written with exactly `decimals` decimals.
std::string WithDecimals(std::int64_t value, int decimals) {
  std::string digits = std::to_string(value);
  if (decimals == 0) return digits;
  const auto places = static_cast<std::size_t>(decimals);
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  digits.insert(digits.size() - places, 1, '.');
  return digits;
}

}  // namespace

std::optional<std::int64_t> ParseByteSize(std::string_view text) {
  std::string_view rest = Trimmed(text);
  const std::string_view whole = TakeDigits(rest);
  std::string_view fraction;
  if (!rest.empty() && rest.front() == '.') {
    rest.remove_prefix(1);
    fraction = TakeDigits(rest);
    if (fraction.empty()) return std::nullopt;
  }
  const std::int64_t unit = UnitBytes(Trimmed(rest));
  if (whole.empty() || unit == 0 || (!fraction.empty() && unit == 1)) return std::nullopt;
  std::int64_t count = 0;
  const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), count);
  if (error != std::errc() || count > std::numeric_limits<std::int64_t>::max() / unit) {
    return std::nullopt;
  }
  // The fraction's bytes, rounded down; 18 digits say more than a byte of a MiB can.
  fraction = fraction.substr(0, 18);
  unsigned __int128 numerator = 0;
  unsigned __int128 denominator = 1;
  for (const char digit : fraction) {
    numerator = numerator * 10 + static_cast<unsigned>(digit - '0');
    denominator *= 10;
  }
  const auto part =
      static_cast<std::int64_t>(numerator * static_cast<unsigned>(unit) / denominator);
  if (count * unit > std::numeric_limits<std::int64_t>::max() - part) return std::nullopt;
  return count * unit + part;
}

std::string FormatByteSize(std::int64_t bytes) {
  // The units from the largest, each with up to three decimals: the first text that reads
  // back exactly is the shortest.
  for (const auto& [unit, letter] : {std::pair{kMiB, "M"}, std::pair{kKiB, "K"}}) {
    if (bytes < unit) continue;
    unsigned __int128 ten = 1;
    for (int decimals = 0; decimals <= 3; ++decimals, ten *= 10) {
      const auto scaled = static_cast<std::int64_t>(static_cast<unsigned __int128>(bytes) * ten /
                                                    static_cast<unsigned>(unit));
      for (const std::int64_t value : {scaled, scaled + 1}) {
        const std::string text = WithDecimals(value, decimals) + letter;
        if (ParseByteSize(text) == bytes) return text;
      }
    }
  }
  return std::to_string(bytes);
}

std::optional<std::pair<std::int32_t, std::int32_t>> ParseSidesBox(std::string_view text) {
  static constexpr std::string_view kTimes = "\xC3\x97";  // U+00D7 in UTF-8
  std::size_t at = text.find_first_of("xX");
  std::size_t length = 1;
  if (const std::size_t times = text.find(kTimes); times != std::string_view::npos) {
    if (at != std::string_view::npos) return std::nullopt;
    at = times;
    length = kTimes.size();
  }
  if (at == std::string_view::npos) return std::nullopt;
  const std::optional<std::int32_t> width = PositiveSide(Trimmed(text.substr(0, at)));
  const std::optional<std::int32_t> height = PositiveSide(Trimmed(text.substr(at + length)));
  if (!width || !height) return std::nullopt;
  return std::pair{*width, *height};
}

}  // namespace shrinkwell
