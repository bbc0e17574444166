// The scans a progressive JPEG file is written in.
#pragma once

#include <span>

namespace shrinkwell {

// One scan: the components it carries (0 Y, 1 Cb, 2 Cr), the zigzag band Ss..Se, and the
// successive-approximation bit positions Ah (the bit sent before, 0 for a first scan) and Al.
struct ScanSpec {
  int count;
  int components[3];
  int Ss, Se, Ah, Al;
};

// The layouts the encoder may write three components in: one sequential scan, or the
// progressive scripts of jpeg_scans.cpp.
enum class ScanLayout { kSequential, kFiveBands, kFourBands, kBandsRefined, kTwoBandsRefined };

// The scans of `layout`; none for kSequential (libjpeg's single scan).
std::span<const ScanSpec> ScanScript(ScanLayout layout);

}  // namespace shrinkwell
