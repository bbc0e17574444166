// A JPEG's comments (COM segments: licence and copyright lines, captions), carried with the
// rest of its metadata: into a JPEG output as they were, in their order; into an output of
// another format as XMP dc:description when the photo's XMP has none (see docs/formats.md).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace shrinkwell {

// The payload of every COM segment before the first scan, in file order, leaving out the
// output stamp of an earlier run (which the new output gets anew).
std::vector<std::string> ReadJpegComments(std::span<const std::uint8_t> jpeg);

// Inserts `comments`, each as one COM segment in the given order, right after the APPn
// segments that open `jpeg`. False when a comment is longer than a segment holds or the file
// has no header segments to follow; `jpeg` is then unchanged.
bool InsertJpegComments(std::vector<std::uint8_t>& jpeg, const std::vector<std::string>& comments);

// The comments as one text for XMP: valid UTF-8 kept, any other byte read as Latin-1,
// control characters XML cannot hold (and trailing NULs, as C writers leave them) dropped,
// the comments one per line.
std::string CommentsAsXmpText(const std::vector<std::string>& comments);

}  // namespace shrinkwell
