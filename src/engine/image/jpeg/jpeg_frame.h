// The frame header (SOFn) of a JPEG picture: its sides, its components and how each is
// sampled.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace shrinkwell {

struct JpegFrame {
  std::uint8_t marker = 0;  // which SOFn, the coding process
  int width = 0;
  int height = 0;
  int components = 0;
  // Each component's sampling factors (horizontal << 4 | vertical), when the header lists
  // every component; empty when it is cut short.
  std::vector<std::uint8_t> sampling;

  bool progressive() const { return (marker & 0x03) == 2; }  // C2, C6, CA, CE
};

// The frame a SOFn segment's payload (after its length field) describes; nullopt when it is
// too short to give the sides and the count of components.
std::optional<JpegFrame> ParseJpegFrame(std::uint8_t marker, std::span<const std::uint8_t> payload);

// The frame header of the picture that opens `jpeg`: the first SOFn among its header
// segments that gives the sides.
std::optional<JpegFrame> ReadJpegFrame(std::span<const std::uint8_t> jpeg);

}  // namespace shrinkwell
