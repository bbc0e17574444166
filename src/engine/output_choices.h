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
// sides may step down). Recorded() choices read back equal.
std::string FormatOutputChoices(const OutputChoices& choices);
// The choices `text` is, when it is exactly the form FormatOutputChoices gives.
std::optional<OutputChoices> ParseOutputChoices(std::string_view text);

}  // namespace shrinkwell
