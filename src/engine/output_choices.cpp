#include "output_choices.h"

#include <charconv>
#include <cmath>

#include "field_cursor.h"

namespace shrinkwell {
namespace {

// The shortest text that reads back as the same float, whatever the locale.
std::string FloatText(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace

OutputChoices OutputChoices::Recorded() const {
  OutputChoices recorded = *this;
  recorded.m_bMaxSizeShrink = m_nMaxBytes > 0 && m_bMaxSizeShrink;
  return recorded;
}

OutputChoices OutputChoices::Effective() const {
  OutputChoices effective = Recorded();
  if (AsksSides()) effective.m_fScale = OutputChoices{}.m_fScale;
  return effective;
}

std::string FormatOutputChoices(const OutputChoices& choices) {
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
  if (choices.m_nTargetScore > 0) text += " target=" + std::to_string(choices.m_nTargetScore);
  if (!choices.m_bProgressive) text += " baseline";
  if (choices.m_eChroma == ChromaChoice::k444) text += " chroma=444";
  if (choices.m_eChroma == ChromaChoice::kKeep) text += " chroma=keep";
  return text;
}

std::optional<OutputChoices> ParseOutputChoices(std::string_view text) {
  OutputChoices c;
  FieldCursor cursor(text);
  cursor.Literal(" scale=").Value(c.m_fScale);
  if (cursor.Has(" long=")) cursor.Value(c.m_nLongSide);
  if (cursor.Has(" fit=")) cursor.Value(c.m_nFitWidth).Literal("x").Value(c.m_nFitHeight);
  if (cursor.Has(" max=")) {
    cursor.Value(c.m_nMaxBytes);
    c.m_bMaxSizeShrink = cursor.Has("+shrink");
  }
  if (cursor.Has(" target=")) cursor.Value(c.m_nTargetScore);
  if (cursor.Has(" baseline")) c.m_bProgressive = false;
  if (cursor.Has(" chroma=444")) {
    c.m_eChroma = ChromaChoice::k444;
  } else if (cursor.Has(" chroma=keep")) {
    c.m_eChroma = ChromaChoice::kKeep;
  }
  if (!cursor.Done() || !std::isfinite(c.m_fScale) || c.m_fScale <= 0.0f || c.m_nLongSide < 0 ||
      c.m_nFitWidth < 0 || c.m_nFitHeight < 0 || c.m_nMaxBytes < 0 || c.m_nTargetScore < 0) {
    return std::nullopt;
  }
  // Only the one form this program writes: no signs, no leading zeros, no other spelling.
  if (FormatOutputChoices(c) != text) return std::nullopt;
  return c;
}

}  // namespace shrinkwell
