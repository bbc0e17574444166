// The sizes a person types for a limit and a box, read and shown the same way by both
// fronts: "500K", "1.5M", "1920x1080".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace shrinkwell {

// A size in bytes: a whole number of bytes, or a number (a fraction allowed) followed by K or
// M, also KB, MB, KiB or MiB in any case, in units of 1024: "500K" is 512000 bytes, "1.5M"
// 1572864. What a fraction leaves below a whole byte is dropped, so that the size never
// exceeds what was written. Blanks around the number and the unit are allowed. Empty for any
// other text and for more than an int64 holds.
std::optional<std::int64_t> ParseByteSize(std::string_view text);

// The shortest text ParseByteSize reads back as `bytes`: "2M", "1.5M", "500K", or the
// bytes themselves ("1000").
std::string FormatByteSize(std::int64_t bytes);

// "WxH" with whole decimal numbers of at least 1 that an int32 holds; the x may also be X or
// the multiplication sign U+00D7, with blanks around it. Empty for anything else.
std::optional<std::pair<std::int32_t, std::int32_t>> ParseSidesBox(std::string_view text);

}  // namespace shrinkwell
