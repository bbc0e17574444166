// The layout of --help: the usage line first, then every option with its value name, what
// it does and its default, wrapped to 80 columns.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace shrinkwell::cli {

// CLI11's formatter, with the default of each option at the end of its description
// ("(default: ...)") instead of glued to its value name.
class HelpFormatter final : public CLI::Formatter {
 public:
  HelpFormatter();
  std::string make_description(const CLI::App* app) const override;
  std::string make_usage(const CLI::App* app, std::string name) const override;
  std::string make_option_name(const CLI::Option* option, bool is_positional) const override;
  std::string make_option_opts(const CLI::Option* option) const override;
  std::string make_option_desc(const CLI::Option* option) const override;
};

// Breaks `text` into lines of at most `width` characters at blanks; a word longer than
// `width` stays whole on its own line.
std::string WrapWords(const std::string& text, std::size_t width);

}  // namespace shrinkwell::cli
