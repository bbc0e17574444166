// The tool's own words for a command line it cannot take: CLI11's errors said again in one
// line each, and an unknown option answered with the option it was probably meant to be.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace shrinkwell::cli {

// The one-line usage error for `error`, thrown while `app` parsed.
std::string UsageWords(const CLI::ParseError& error);

// The usage error for the arguments the parser left over (CLI11's extras, which the parser
// keeps instead of throwing): the first of them is an option the tool does not have.
std::string UnknownOptionWords(const CLI::App& app, const std::vector<std::string>& extras);

// The option of `app` that `given` was probably meant to be, as "--name", or "" when none
// is near: an edit distance of at most 2 (1 for names of up to 4 letters), or the only
// option whose name begins with `given`.
std::string NearestOption(const CLI::App& app, const std::string& given);

// Levenshtein distance: insertions, deletions and substitutions of single bytes.
std::size_t EditDistance(const std::string& a, const std::string& b);

}  // namespace shrinkwell::cli
