// The places the output stamp takes in each format (see output_stamp.h for which and
// why): for each, one function that puts the stamp's text into a file held in memory, and
// one that finds a stamp through a StampSource, every read bounds-checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/stamp/output_stamp.h"
#include "image/stamp/stamp_source.h"

namespace shrinkwell::stamp_places {

// Each Stamp answers false, with a reason and `bytes` unchanged, when the file's structure
// leaves no place for the text.
bool StampJpeg(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error);
bool StampPng(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error);
bool StampBmp(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error);
bool StampWebp(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error);
bool StampTiff(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error);
bool StampBmff(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error);
bool StampJxl(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error);

std::optional<OutputStamp> FindJpeg(StampSource& source);
std::optional<OutputStamp> FindPng(StampSource& source);
std::optional<OutputStamp> FindBmp(StampSource& source);
std::optional<OutputStamp> FindWebp(StampSource& source);
std::optional<OutputStamp> FindTiff(StampSource& source);
std::optional<OutputStamp> FindBmff(StampSource& source);
std::optional<OutputStamp> FindJxl(StampSource& source);

// Headers and segments a finder steps over before it gives up.
inline constexpr int kMaxSteps = 64;

}  // namespace shrinkwell::stamp_places
