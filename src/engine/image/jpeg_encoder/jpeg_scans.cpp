#include "image/jpeg_encoder/jpeg_scans.h"

namespace shrinkwell {
namespace {

// DC of Y, then of Cb and Cr together; the AC of Y in five bands; the AC of Cb, then Cr.
constexpr ScanSpec kFiveBands[] = {
    {1, {0}, 0, 0, 0, 0},   {2, {1, 2}, 0, 0, 0, 0}, {1, {0}, 1, 2, 0, 0},
    {1, {0}, 3, 5, 0, 0},   {1, {0}, 6, 9, 0, 0},    {1, {0}, 10, 20, 0, 0},
    {1, {0}, 21, 63, 0, 0}, {1, {1}, 1, 63, 0, 0},   {1, {2}, 1, 63, 0, 0}};
// As above with Y's AC in four bands.
constexpr ScanSpec kFourBands[] = {
    {1, {0}, 0, 0, 0, 0},  {2, {1, 2}, 0, 0, 0, 0}, {1, {0}, 1, 2, 0, 0},  {1, {0}, 3, 5, 0, 0},
    {1, {0}, 6, 14, 0, 0}, {1, {0}, 15, 63, 0, 0},  {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0}};
// Y's AC above the fifth coefficient sent without its lowest bit first, which follows last.
constexpr ScanSpec kBandsRefined[] = {
    {1, {0}, 0, 0, 0, 0},  {2, {1, 2}, 0, 0, 0, 0}, {1, {0}, 1, 2, 0, 0},  {1, {0}, 3, 5, 0, 0},
    {1, {0}, 6, 63, 0, 1}, {1, {1}, 1, 63, 0, 0},   {1, {2}, 1, 63, 0, 0}, {1, {0}, 6, 63, 1, 0}};
// All DC at once; Y's AC above the second coefficient refined the same way.
constexpr ScanSpec kTwoBandsRefined[] = {{3, {0, 1, 2}, 0, 0, 0, 0}, {1, {0}, 1, 2, 0, 0},
                                         {1, {0}, 3, 63, 0, 1},      {1, {1}, 1, 63, 0, 0},
                                         {1, {2}, 1, 63, 0, 0},      {1, {0}, 3, 63, 1, 0}};

}  // namespace

std::span<const ScanSpec> ScanScript(ScanLayout layout) {
  switch (layout) {
    case ScanLayout::kFiveBands:
      return kFiveBands;
    case ScanLayout::kFourBands:
      return kFourBands;
    case ScanLayout::kBandsRefined:
      return kBandsRefined;
    case ScanLayout::kTwoBandsRefined:
      return kTwoBandsRefined;
    case ScanLayout::kSequential:
      break;
  }
  return {};
}

}  // namespace shrinkwell
