// The canvas sizes that a HEIF file's derived images declare. A grid or an overlay is
// decoded into a canvas of the size its own item data names, whatever size the image's
// properties announce, so a few hundred bytes can make the library allocate gigabytes. We
// read those sizes from the file's boxes before anything is decoded.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace shrinkwell {

struct HeifCanvas {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The canvas of every grid ('grid') and overlay ('iovl') item of the file. Answers false when
// such an item exists but its size cannot be read (its data lies outside the file, or the
// boxes that lead to it are damaged); a file without a readable item table answers true
// with no canvases (the library refuses it anyway).
bool ReadHeifCanvases(std::span<const std::uint8_t> file, std::vector<HeifCanvas>& canvases);

}  // namespace shrinkwell
