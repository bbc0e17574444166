#include "value_checks.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace shrinkwell::cli {

CLI::Validator DecimalNumber() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const std::size_t digits = !text.empty() && text.front() == '-' ? 1 : 0;
        if (text.size() == digits ||
            text.find_first_not_of("0123456789", digits) != std::string::npos) {
          return "'" + text + "' is not a whole number";
        }
        const std::size_t first = text.find_first_not_of('0', digits);
        text.erase(digits, (first == std::string::npos ? text.size() - 1 : first) - digits);
        return {};
      },
      "");
}

CLI::Validator FiniteNumber() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !std::isfinite(value)) {
          return "'" + text + "' is not a number";
        }
        return {};
      },
      "");
}

}  // namespace shrinkwell::cli
