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

// The scan scripts the encoder may write three components in; index 0 is sequential (no
// script).
std::span<const ScanSpec> ScanScript(int index);

}  // namespace shrinkwell
