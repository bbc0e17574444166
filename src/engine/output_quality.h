// The qualities outputs are encoded at when none is asked for (ShrinkSettings::m_nQuality 0):
// words of the engine that the fronts show (the quality field's first step, the option's
// default in the help), without reaching into the encoders.
#pragma once

namespace shrinkwell {

inline constexpr int kJpegQuality = 75;

// The qualities of WebP and AVIF outputs written in a format chosen for them when no
// quality is given: the lowest whose butteraugli and SSIMULACRA medians on real photographs
// at scales 0.5 and 0.25 are no worse than the JPEG default's (bench/README.md has the
// figures).
inline constexpr int kWebpDefaultQuality = 84;
inline constexpr int kAvifDefaultQuality = 65;
// JPEG XL's: quality 72 matches the JPEG default's medians at scale 0.5; 75 keeps a margin
// for 0.25, which was not measured (docs/formats.md, "JPEG XL").
inline constexpr int kJxlDefaultQuality = 75;

}  // namespace shrinkwell
