#include "help_formatter.h"

#include <sstream>

namespace shrinkwell::cli {
namespace {

constexpr std::size_t kNameColumn = 28;
constexpr std::size_t kLineWidth = 80;

}  // namespace

HelpFormatter::HelpFormatter() { column_width(kNameColumn); }

std::string HelpFormatter::make_description(const CLI::App*) const { return {}; }

std::string HelpFormatter::make_usage(const CLI::App* app, std::string name) const {
  return "Usage: " + name + " [OPTIONS] [--] FOLDER\n\n" +
         WrapWords(app->get_description(), kLineWidth) + "\n";
}

std::string HelpFormatter::make_option_name(const CLI::Option* option, bool is_positional) const {
  std::string names = CLI::Formatter::make_option_name(option, is_positional);
  for (std::size_t comma = names.find(','); comma != std::string::npos;
       comma = names.find(',', comma + 2)) {
    names.insert(comma + 1, " ");
  }
  return names;
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
  if (option->get_type_size() == 0 || option->get_type_name().empty()) return {};
  return " " + option->get_type_name();
}

std::string HelpFormatter::make_option_desc(const CLI::Option* option) const {
  std::string text = option->get_description();
  const std::string& given = option->get_default_str();
  if (!given.empty()) text += " (default: " + given + ")";
  return WrapWords(text, kLineWidth - kNameColumn);
}

std::string WrapWords(const std::string& text, std::size_t width) {
  std::istringstream words(text);
  std::string word;
  std::string wrapped;
  std::size_t line_length = 0;
  while (words >> word) {
    if (line_length > 0 && line_length + 1 + word.size() > width) {
      wrapped += '\n';
      line_length = 0;
    } else if (line_length > 0) {
      wrapped += ' ';
      ++line_length;
    }
    wrapped += word;
    line_length += word.size();
  }
  return wrapped;
}

}  // namespace shrinkwell::cli
