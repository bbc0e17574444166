// The 8×8 forward DCT of the JPEG encoder, in single precision.
#pragma once

namespace shrinkwell {

// Transforms the 8×8 samples at `samples` (rows `stride` floats apart, already level-shifted
// to be centred on 0) into `coefficients`, natural (row-major) order, in JPEG's scaling: the
// DC term is 8 times the mean, and a coefficient divided by its quantiser step is what the
// file stores. The Arai-Agui-Nakajima factorisation, rows then columns.
void ForwardDct8x8(const float* samples, int stride, float coefficients[64]);

}  // namespace shrinkwell
