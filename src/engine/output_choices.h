// The choices an output is made by, as one value: held by the settings (ShrinkSettings is
// one) and recorded in the stamp of every output (image/stamp/output_stamp.h), so that a
// later run asking otherwise redoes the photo instead of passing it by as up to date. A new
// choice that changes what an output is becomes one field here, with its text below, and its
// flag and control in the fronts; the stamp, the up-to-date judgement and the settings then
// follow by themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shrinkwell {

// The chroma of JPEG outputs: halved both ways (4:2:0), whole (4:4:4), or as the photo has
// it (a JPEG's whole chroma stays whole, subsampled chroma is written 4:2:0; other formats
// hold whole chroma).
enum class ChromaChoice { k420, k444, kKeep };

struct OutputChoices {
  float m_fScale = 1.0f;
  // Sides asked for instead of m_fScale: the long side at most m_nLongSide, or the photo
  // within m_nFitWidth x m_nFitHeight; aspect kept, never enlarged. At most one of the two;
  // 0: not asked.
  std::int32_t m_nLongSide = 0;
  std::int32_t m_nFitWidth = 0;
  std::int32_t m_nFitHeight = 0;
  // Every written file at most this many bytes (0: no limit): the encoder's quality is
  // searched from the one the other settings give down to kMinLimitQuality; when even that
  // does not fit, m_bMaxSizeShrink lets the sides step down, else the photo is passed by.
  std::int64_t m_nMaxBytes = 0;
  bool m_bMaxSizeShrink = false;
  // Each photo at the lowest quality whose output scores at least this in SSIMULACRA2
  // against the reduced image it encodes (kMinTargetScore to 100; 0: no target, the quality
  // is as asked). Under m_nMaxBytes the size limit wins.
  int m_nTargetScore = 0;
  // JPEG outputs are progressive; false writes them in one baseline scan, for the decoders
  // of TVs and players that read nothing else. Either way with optimised Huffman tables.
  bool m_bProgressive = true;
  ChromaChoice m_eChroma = ChromaChoice::k420;

  bool operator==(const OutputChoices&) const = default;

  // Whether sides are asked for instead of the scale.
  bool AsksSides() const { return m_nLongSide > 0 || m_nFitWidth > 0 || m_nFitHeight > 0; }
  // The choices as a stamp records them: stepping down only under a size limit.
  OutputChoices Recorded() const;
  // The choices that shape the output, those that play no part at their defaults: the scale
  // when sides are asked for, stepping down without a size limit. Two runs whose effective
  // choices are equal make the same outputs.
  OutputChoices Effective() const;
};

// The choices' text in a stamp: " scale=F" (the shortest text that reads back as the same
// float), then, when asked, " long=N" or " fit=WxH", then " max=BYTES" ("+shrink" when the
// sides may step down), " target=N", " baseline" and " chroma=444" or " chroma=keep" where
// asked. Recorded() choices read back equal.
std::string FormatOutputChoices(const OutputChoices& choices);
// The choices `text` is, when it is exactly the form FormatOutputChoices gives.
std::optional<OutputChoices> ParseOutputChoices(std::string_view text);

}  // namespace shrinkwell
