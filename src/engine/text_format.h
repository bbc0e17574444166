// Number and text formatting for log lines and box texts: numbers independent of the process
// locale (a window toolkit may switch LC_NUMERIC to a locale with a decimal comma), and names
// made safe to place in a line.
#pragma once

#include <cstdint>
#include <string>

namespace shrinkwell {

// printf "%.<precision>f" in the C locale.
std::string FormatFixed(double value, int precision);

// `count` followed by the noun for one or for many: "1 byte", "0 bytes", "2 bytes".
std::string CountOf(std::uint64_t count, const char* one, const char* many);

// `noun` after the indefinite article its first letter calls for: "an AVIF output", "a WebP
// output". Only for names read letter by letter or as a word starting with their first
// letter's sound, as the format names are.
std::string WithArticle(const std::string& noun);

// The saved-space box text: "已节省: %.2f MB" with the kilobytes shown as megabytes.
std::string FormatSavedText(double savedKB);

// `name` with its control bytes escaped, so that a log line holding it stays one line that
// grep and awk can read: \n \t \r \a \b \f \v, and every other byte from 0x01 to 0x1F and
// 0x7F as a backslash and three octal digits (0x1B is \033), as `ls --quoting-style=escape`
// shows them. Nothing else changes, a backslash and non-ASCII bytes included, so that a name
// without control bytes reads exactly as it did; the escaped text therefore cannot always be
// turned back into the name, which the JSON report keeps.
std::string EscapeControls(const std::string& name);

}  // namespace shrinkwell
