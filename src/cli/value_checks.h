// Checks CLI11 runs on option values before it converts them, with messages a user can act
// on, and the forms of a value the command line accepts turned into the one the settings
// hold.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "size_text.h"

namespace shrinkwell::cli {

// A whole number from `min` to `max` written in decimal digits with an optional minus sign.
// Leading zeros are dropped, since CLI11 would otherwise read "010" as octal and "0x10" as
// hexadecimal. With `say_range` the message names the range; without, it says only that
// the number is too large or too small (for a range that is the type's own, where a check
// of the settings names the limits that matter).
CLI::Validator WholeNumber(long long min, long long max, bool say_range = true);

// A number that is finite and fits a float: "nan", "inf" and "1e300" are refused.
CLI::Validator FiniteNumber();

// A share written with a percent sign ("50%", "12.5 %") becomes the plain number (0.5,
// 0.125); any other text is left as it is for the checks after it.
CLI::Validator PercentShare();
// A number from `min` to `max` (after FiniteNumber), "'X' is not from MIN to MAX" otherwise.
CLI::Validator NumberFromTo(double min, double max);

// The extension list in any of the forms the command line takes, turned into the "|" form:
// items may be separated by "|" or ",", with blanks around them; an item may lack its dot
// ("jpg") or carry a leading "*" ("*.jpg"). Empty items are dropped. "jpg, *.PNG" becomes
// ".jpg|.PNG"; the empty list stays empty (it counts as ".jpg"). A list that is not empty
// but names no extension at all ("," or "*") is refused.
CLI::Validator ExtensionList();
std::string NormalExtensionList(const std::string& text);

// ParseByteSize (size_text.h), turned into decimal bytes for CLI11; a size of 0 bytes is
// refused, and so is one under 1 KiB written without a unit ("500": did you mean 500K?).
CLI::Validator ByteSize();

// One of `names`, turned into the number of its value, which CLI11 then converts to the
// enumeration.
template <typename Enum>
CLI::Validator NamedChoice(std::vector<std::pair<std::string, Enum>> names) {
  return CLI::Validator(
      [names](std::string& text) -> std::string {
        std::string listed;
        for (const auto& [name, value] : names) {
          if (text == name) {
            text = std::to_string(static_cast<int>(value));
            return {};
          }
          listed += (listed.empty() ? "" : ", ") + name;
        }
        return "'" + text + "' is not one of " + listed;
      },
      "");
}

}  // namespace shrinkwell::cli
