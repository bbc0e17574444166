// Checks CLI11 runs on option values before it converts them, with messages a user can act
// on.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <utility>
#include <vector>

namespace shrinkwell::cli {

// A whole number written in decimal digits with an optional minus sign. Leading zeros are
// dropped, since CLI11 would otherwise read "010" as octal and "0x10" as hexadecimal.
CLI::Validator DecimalNumber();

// A number that is finite: "nan" and "inf" are refused.
CLI::Validator FiniteNumber();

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
