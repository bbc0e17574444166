// The places the output marker takes in each format (see output_marker.h for which and
// why): for each, one function that puts the marker's text into a file held in memory, and
// one that finds a marker through a MarkerSource, every read bounds-checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/marker/marker_source.h"
#include "image/marker/output_marker.h"

namespace shrinkwell::marker_places {

// Each Stamp answers false, with a reason and `bytes` unchanged, when the file's structure
// leaves no place for the text.
bool StampJpeg(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error);
bool StampPng(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error);
bool StampBmp(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error);
bool StampWebp(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error);
bool StampTiff(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error);
bool StampBmff(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error);

std::optional<OutputMarker> FindJpeg(MarkerSource& source);
std::optional<OutputMarker> FindPng(MarkerSource& source);
std::optional<OutputMarker> FindBmp(MarkerSource& source);
std::optional<OutputMarker> FindWebp(MarkerSource& source);
std::optional<OutputMarker> FindTiff(MarkerSource& source);
std::optional<OutputMarker> FindBmff(MarkerSource& source);

// Headers and segments a finder steps over before it gives up.
inline constexpr int kMaxSteps = 64;

}  // namespace shrinkwell::marker_places
