// Rate-distortion (trellis) quantisation of one block's AC coefficients: chooses the levels
// that minimise distortion + λ · bits, knowing what each run/size symbol of the entropy
// coder costs, instead of rounding each coefficient on its own.
#pragma once

#include <array>
#include <cstdint>

namespace shrinkwell {

// What an AC symbol costs in bits (its Huffman code; the magnitude bits are added apart),
// indexed by run * 16 + size, as in a baseline JPEG's AC table; 0xF0 is the run of 16
// zeros, 0x00 the end of block.
using AcSymbolBits = std::array<float, 256>;

// Code lengths that the symbol counts would give: -log2 of each symbol's share, limited to
// 1..16 bits; a symbol never seen costs 16.
AcSymbolBits BitsFromCounts(const std::array<std::uint32_t, 256>& counts);

// Counts the AC symbols that a sequential scan writes for `levels` (natural order).
void CountAcSymbols(const std::int16_t levels[64], std::array<std::uint32_t, 256>& counts);

// Chooses the AC levels of one block. `scaled` holds each coefficient divided by its
// quantiser step (natural order); distortion is measured in those units, squared. Only
// levels between 0 and the rounded magnitude are considered, so no level grows. Writes the
// AC levels of `levels` and leaves levels[0] (DC) alone.
void TrellisQuantise(const float scaled[64], const AcSymbolBits& bits, float lambda,
                     std::int16_t levels[64]);

}  // namespace shrinkwell
