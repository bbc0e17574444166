#include "output_choices.h"

#include <array>
#include <charconv>
#include <cmath>
#include <type_traits>
#include <utility>

#include "field_cursor.h"
#include "output_quality.h"

namespace shrinkwell {
namespace {

// The shortest text that reads back as the same float, whatever the locale.
std::string FloatText(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// The words an enumerated choice is written as, in the order of its values.
constexpr std::array<std::string_view, 4> kFormatWords{"jpeg", "webp", "avif", "jxl"};
constexpr std::array<std::string_view, 2> kEffortWords{"default", "max"};
constexpr std::array<std::string_view, 3> kChromaWords{"420", "444", "keep"};

constexpr const auto& Words(OutputFormat) { return kFormatWords; }
constexpr const auto& Words(EncodeEffort) { return kEffortWords; }
constexpr const auto& Words(ChromaChoice) { return kChromaWords; }

// The encoding choices after " metadata=", in the order the text holds them, each visited
// with its field in `a` and in `b`: each is written when it is not at its default, as
// " key=VALUE", a flag as " key" alone (" baseline" is the progressive flag turned off). A new
// choice that changes an output's bytes is one more line.
template <typename A, typename B, typename Visit>
void VisitEncodingChoices(A& a, B& b, Visit&& visit) {
  visit("quality", a.m_nQuality, b.m_nQuality);
  visit("format", a.m_eFormat, b.m_eFormat);
  visit("effort", a.m_eEffort, b.m_eEffort);
  visit("target", a.m_nTargetScore, b.m_nTargetScore);
  visit("baseline", a.m_bProgressive, b.m_bProgressive);
  visit("chroma", a.m_eChroma, b.m_eChroma);
  visit("strip-gps", a.m_bStripGps, b.m_bStripGps);
  visit("drop-motion", a.m_bDropMotion, b.m_bDropMotion);
  visit("drop-hdr", a.m_bDropHdr, b.m_bDropHdr);
  visit("lossless-jxl", a.m_bLosslessJxl, b.m_bLosslessJxl);
}

int DefaultQuality(OutputFormat format) {
  switch (format) {
    case OutputFormat::kJpeg:
      return kJpegQuality;
    case OutputFormat::kWebp:
      return kWebpDefaultQuality;
    case OutputFormat::kAvif:
      return kAvifDefaultQuality;
    case OutputFormat::kJxl:
      return kJxlDefaultQuality;
  }
  return 0;
}

}  // namespace

OutputChoices OutputChoices::Recorded() const {
  OutputChoices recorded = *this;
  recorded.m_bMaxSizeShrink = m_nMaxBytes > 0 && m_bMaxSizeShrink;
  recorded.m_bStripGps = (m_bKeepMetadata || m_bLosslessJxl) && m_bStripGps;
  return recorded;
}

OutputChoices OutputChoices::Effective() const {
  OutputChoices effective = Recorded();
  if (AsksSides()) effective.m_fScale = OutputChoices{}.m_fScale;
  if (effective.m_nQuality == DefaultQuality(m_eFormat)) effective.m_nQuality = 0;
  return effective;
}

OutputChoices OutputChoices::SizesOnly() const {
  OutputChoices sizes;
  sizes.m_fScale = m_fScale;
  sizes.m_nLongSide = m_nLongSide;
  sizes.m_nFitWidth = m_nFitWidth;
  sizes.m_nFitHeight = m_nFitHeight;
  sizes.m_nMaxBytes = m_nMaxBytes;
  sizes.m_bMaxSizeShrink = m_bMaxSizeShrink;
  return sizes;
}

bool MakesSameOutput(const OutputChoices& recorded, bool sizes_only, const OutputChoices& asked) {
  if (sizes_only) return recorded.Effective().SizesOnly() == asked.Effective().SizesOnly();
  return recorded.Effective() == asked.Effective();
}

std::string FormatOutputChoices(const OutputChoices& choices, bool sizes_only) {
  std::string text = " scale=" + FloatText(choices.m_fScale);
  if (choices.m_nLongSide > 0) text += " long=" + std::to_string(choices.m_nLongSide);
  if (choices.m_nFitWidth > 0) {
    text +=
        " fit=" + std::to_string(choices.m_nFitWidth) + "x" + std::to_string(choices.m_nFitHeight);
  }
  if (choices.m_nMaxBytes > 0) {
    text +=
        " max=" + std::to_string(choices.m_nMaxBytes) + (choices.m_bMaxSizeShrink ? "+shrink" : "");
  }
  if (sizes_only) return text;
  text += choices.m_bKeepMetadata ? " metadata=kept" : " metadata=none";
  const OutputChoices defaults;
  VisitEncodingChoices(choices, defaults, [&](std::string_view key, const auto& value,
                                               const auto& fallback) {
    using Value = std::remove_cvref_t<decltype(value)>;
    if (value == fallback) return;
    text += " " + std::string(key);
    if constexpr (std::is_same_v<Value, bool>) {
      return;
    } else if constexpr (std::is_enum_v<Value>) {
      text += "=" + std::string(Words(value)[static_cast<std::size_t>(value)]);
    } else {
      text += "=" + std::to_string(value);
    }
  });
  return text;
}

std::optional<OutputChoices> ParseOutputChoices(std::string_view text, bool* sizes_only) {
  OutputChoices c;
  FieldCursor cursor(text);
  cursor.Literal(" scale=").Value(c.m_fScale);
  if (cursor.Has(" long=")) cursor.Value(c.m_nLongSide);
  if (cursor.Has(" fit=")) cursor.Value(c.m_nFitWidth).Literal("x").Value(c.m_nFitHeight);
  if (cursor.Has(" max=")) {
    cursor.Value(c.m_nMaxBytes);
    c.m_bMaxSizeShrink = cursor.Has("+shrink");
  }
  const bool older = cursor.Done();
  if (!older) {
    c.m_bKeepMetadata = cursor.Has(" metadata=kept");
    if (!c.m_bKeepMetadata) cursor.Literal(" metadata=none");
    const OutputChoices defaults;
    VisitEncodingChoices(c, defaults, [&](std::string_view key, auto& value,
                                          const auto& fallback) {
      using Value = std::remove_cvref_t<decltype(value)>;
      if (!cursor.Has(" " + std::string(key))) return;
      if constexpr (std::is_same_v<Value, bool>) {
        value = !fallback;
      } else if constexpr (std::is_enum_v<Value>) {
        cursor.Literal("=");
        const auto& words = Words(value);
        bool known = false;
        for (std::size_t i = 0; i < words.size() && !known; ++i) {
          known = cursor.Has(words[i]);
          if (known) value = static_cast<Value>(i);
        }
        if (!known) cursor.Literal("\n");  // fails the cursor: no such word
      } else {
        cursor.Literal("=").Value(value);
      }
    });
  }
  if (!cursor.Done() || !std::isfinite(c.m_fScale) || c.m_fScale <= 0.0f || c.m_nLongSide < 0 ||
      c.m_nFitWidth < 0 || c.m_nFitHeight < 0 || c.m_nMaxBytes < 0 || c.m_nQuality < 0 ||
      c.m_nTargetScore < 0) {
    return std::nullopt;
  }
  // Only the forms this program writes: no signs, no leading zeros, no other spelling or
  // order, no choice written at its default.
  if (FormatOutputChoices(c, older) != text) return std::nullopt;
  if (sizes_only != nullptr) *sizes_only = older;
  return c;
}

}  // namespace shrinkwell
