/*
 * Turns a snapshot of the run's counts and the terminal's width into one line of text, holding no
 * state between calls. FormatProgressLine builds the fields as strings, drops them from the end
 * until the rest fits, and puts a bar in front only if all of them stayed. Room is measured by
 * TerminalColumns and not in bytes, since a wide character takes two columns but several bytes.
 */
#include "progress_line.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "text_format.h"

namespace shrinkwell::cli {
namespace {

constexpr int kMinBar = 10;
constexpr int kMaxBar = 30;
constexpr int kFieldsRoom = 60;  // what the fields take at most in a usual run

// `fraction` must lie in 0 to 1: above 1, `width - filled` can turn negative and the string
// constructor throws. Truncation keeps the bar from looking full early: 199 of 200 at width 30
// gives 29.85, so 29 '#' and one dot.
std::string Bar(double fraction, int width) {
  const int filled = static_cast<int>(fraction * width);
  return "[" + std::string(filled, '#') + std::string(width - filled, '.') + "]";
}

// The fields after the bar; on a narrow terminal the last ones are left out first.
std::vector<std::string> Fields(const ProgressState& state, long total) {
  const double rate = state.seconds > 0.0 ? state.handled / state.seconds : 0.0;
  std::vector<std::string> fields;
  if (state.counted) {
    fields.push_back(std::to_string(std::min(state.handled, total)) + "/" + std::to_string(total));
    fields.push_back(FormatFixed(total > 0 ? 100.0 * state.handled / total : 100.0, 0) + "%");
  } else {
    fields.push_back(std::to_string(state.handled) + "/" + std::to_string(total) +
                     "+, still counting");
  }
  fields.push_back(FormatFixed(rate, 1) + " photos/s");
  if (state.counted) {
    const long left = total - state.handled;
    fields.push_back(rate > 0.0 ? FormatDuration(left / rate) + " left" : "time left unknown");
  }
  fields.push_back(FormatSavedText(state.saved_kb));
  return fields;
}

std::string Join(const std::vector<std::string>& fields, std::size_t count) {
  std::string line;
  for (std::size_t i = 0; i < count; ++i) line += (i == 0 ? "" : "  ") + fields[i];
  return line;
}

}  // namespace

std::string FormatProgressLine(const ProgressState& state, int columns) {
  const long total = std::max(state.found, state.handled);
  const int room = columns - 1;
  if (state.stopping) {
    std::string line = kStoppingText + ("  " + std::to_string(state.handled) + " handled");
    // At 0 columns `room` is -1, which would become a huge size if cast unclamped. Cutting by
    // bytes works here because the text is ASCII.
    if (TerminalColumns(line) > room) line.resize(static_cast<std::size_t>(std::max(room, 0)));
    return line;
  }
  const std::vector<std::string> fields = Fields(state, total);
  std::size_t count = fields.size();
  while (count > 1 && TerminalColumns(Join(fields, count)) > room) --count;
  std::string line = Join(fields, count);
  // The bar's width follows the terminal alone, so that it stays put while the numbers
  // beside it change length; it is left out when it does not fit.
  const int bar_width = std::min(kMaxBar, room - 3 - kFieldsRoom);
  // The 3 is two brackets and a space. At 80 columns `room` is 79 and the bar 16 wide, so it fits
  // while the fields take 60 columns or less.
  const bool bar_fits = TerminalColumns(line) + bar_width + 3 <= room;
  if (state.counted && bar_width >= kMinBar && bar_fits && count == fields.size()) {
    const double fraction = total > 0 ? static_cast<double>(state.handled) / total : 1.0;
    line = Bar(fraction, bar_width) + " " + line;
  }
  if (TerminalColumns(line) > room) line.resize(static_cast<std::size_t>(std::max(room, 0)));
  return line;
}

int TerminalColumns(const std::string& text) {
  int columns = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Keeps the payload bits of the lead byte: E5 B7 B2 starts with 5, and two rounds of six bits
    // make U+5DF2, two columns wide.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    columns += code >= 0x1100 ? 2 : 1;
    i += length;
  }
  return columns;
}

std::string FormatDuration(double seconds) {
  // Rounding comes before the unit is chosen, so 59.6 gives "1m00s" and not "60s"; a negative time
  // counts as 0.
  const long whole = std::max(0L, static_cast<long>(seconds + 0.5));
  char text[32];
  if (whole < 60) {
    std::snprintf(text, sizeof text, "%lds", whole);
  } else if (whole < 3600) {
    std::snprintf(text, sizeof text, "%ldm%02lds", whole / 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%ldh%02ldm", whole / 3600, whole / 60 % 60);
  }
  return text;
}

}  // namespace shrinkwell::cli
