/*
 * Turns CLI11's parse failures into one-line messages and suggests a known option for a misspelt
 * one. UsageWords picks the wording by the error's kind and takes the option's name out of the
 * message text, so it depends on how CLI11 phrases its messages; text it does not recognise is
 * passed on, flattened to one line. UnknownOptionWords asks NearestOption, which ranks the app's
 * long names by EditDistance.
 */
#include "usage_words.h"

#include <algorithm>
#include <numeric>

namespace shrinkwell::cli {
namespace {

// CLI11's messages may span lines; a usage error is one line.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The option name CLI11 puts first in a message ("--scale: ..."), or "".
std::string LeadingName(const std::string& message) {
  const std::size_t colon = message.find(": ");
  if (colon == std::string::npos || message.rfind('-', 0) != 0) return {};
  return message.substr(0, colon);
}

// What CLI11 says after "Could not convert: NAME = ".
std::string ConversionWords(const std::string& message) {
  const std::string prefix = "Could not convert: ";
  const std::size_t equals = message.find(" = ");
  // "Could not convert: --scale = abc" becomes "--scale: 'abc' is not a value it takes". rfind
  // from position 0 tests the prefix without searching further.
  if (message.rfind(prefix, 0) == 0 && equals != std::string::npos) {
    return message.substr(prefix.size(), equals - prefix.size()) + ": '" +
           message.substr(equals + 3) + "' is not a value it takes";
  }
  // A flag given a value: "--overwrite=maybe" or "--overwrite=1=2".
  if (const std::string name = LeadingName(message); !name.empty()) {
    return name + " is a switch and takes no value";
  }
  return OneLine(message);
}

}  // namespace

std::string UsageWords(const CLI::ParseError& error) {
  const std::string message = error.what();
  const std::string kind = error.get_name();
  if (kind == "ArgumentMismatch") {
    if (const std::string name = LeadingName(message); !name.empty()) {
      return name + " needs a value";
    }
  }
  if (kind == "ConversionError") return ConversionWords(message);
  // ValidationError: the option's name and the words of the tool's own checks.
  return OneLine(message);
}

std::string UnknownOptionWords(const CLI::App& app, const std::vector<std::string>& extras) {
  const std::string& given = extras.front();
  const std::string name = given.substr(0, given.find('='));
  if (name.rfind('-', 0) != 0) return "unexpected argument '" + given + "'";
  std::string words = "unknown option " + name;
  if (const std::string near = NearestOption(app, name); !near.empty()) {
    words += "; did you mean " + near + "?";
  }
  return words;
}

std::string NearestOption(const CLI::App& app, const std::string& given) {
  // An argument of dashes alone yields an empty string; substr would throw if handed npos as its
  // start.
  const std::string bare = given.substr(given.find_first_not_of('-') == std::string::npos
                                            ? given.size()
                                            : given.find_first_not_of('-'));
  if (bare.size() < 2) return {};  // a single letter is near every short option
  std::string nearest;
  // Input of up to four letters may differ from a name by one edit, longer input by two.
  std::size_t best = bare.size() <= 4 ? 1 : 2;
  std::vector<std::string> starting;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) {
      if (name.rfind(bare, 0) == 0) starting.push_back(name);
      if (const std::size_t distance = EditDistance(bare, name); distance <= best) {
        // An equal distance counts only while nothing is chosen, so the first of several equally
        // near names wins.
        if (distance < best || nearest.empty()) nearest = name;
        best = distance;
      }
    }
  }
  // Catches abbreviations too far off by edits: "thresh" is three from "threshold", but is offered
  // if no other long name starts that way.
  if (nearest.empty() && starting.size() == 1) nearest = starting.front();
  return nearest.empty() ? nearest : "--" + nearest;
}

std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // One row serves for the whole table, so the old value is saved before it is overwritten;
      // the next column needs it as its diagonal.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace shrinkwell::cli
