// Whether a JPEG output keeps its chroma whole (4:4:4) or halves it both ways (4:2:0), as
// --chroma asks.
#pragma once

#include <cstdint>
#include <span>

#include "shrink_settings.h"

namespace shrinkwell {

// For ChromaChoice::kKeep, from the photo's own bytes: a JPEG whose colour components are
// all sampled alike (4:4:4, or grey) keeps whole chroma, a subsampled one (4:2:0, 4:2:2, 4:1:1,
// 4:4:0) is written 4:2:0, the only subsampling the encoder writes; every other format holds
// whole chroma.
bool WholeChroma(ChromaChoice choice, std::span<const std::uint8_t> photo);

}  // namespace shrinkwell
