// Decides whether a file met by the walk is a photo, by the extension list and the path alone.
#pragma once

#include <string_view>

namespace shrinkwell {

// True when one "|"-separated item of `extensions` equals the path's extension (the text
// from the last "." of the path, or the whole path when it has none), ASCII letters compared
// without regard to case. Items are not trimmed; a "|" in the very first position does not
// split; an empty list counts as ".jpg".
bool MatchesExtension(std::string_view extensions, std::string_view path);

}  // namespace shrinkwell
