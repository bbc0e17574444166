#include "photo/chroma_choice.h"

#include "image/jpeg/jpeg_layout.h"

namespace shrinkwell {
namespace {

// SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC).
bool IsFrameHeader(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Whether the frame header samples every component alike: precision, height, width and the
// count, then three bytes a component (identifier, sampling factors, table).
bool SampledAlike(std::string_view frame) {
  if (frame.size() < 6) return true;
  const int components = static_cast<unsigned char>(frame[5]);
  if (frame.size() < 6 + 3 * static_cast<std::size_t>(components)) return true;
  for (int c = 1; c < components; ++c)
    if (frame[6 + 3 * c + 1] != frame[6 + 1]) return false;
  return true;
}

}  // namespace

bool WholeChroma(ChromaChoice choice, std::span<const std::uint8_t> photo) {
  if (choice != ChromaChoice::kKeep) return choice == ChromaChoice::k444;
  for (const JpegSegment& segment : JpegHeaderSegments(photo))
    if (IsFrameHeader(segment.marker)) return SampledAlike(segment.payload);
  return true;
}

}  // namespace shrinkwell
